#pragma once
// The look-up-table prop's panel: tabs for the three built-in sets and the user's "_custom"
// folder, one tile per table of the tab shown (the user's tab ends with the "add" tile), and a
// delete button for a chosen user file. Choosing a tile puts its table into the prop directly
// (not an undoable edit).
#include "ui/kit/UIpropEditor.h"

#include <string>
#include <vector>

namespace Quorvel::Data {
class DataCustomLut;
}

namespace Quorvel::UI {

class CustomLutItem;
class UITagContainer;

class CustomLutEditor2 : public UIpropEditor {
public:
    static constexpr const char* kTemplate = "Prefab/UI/Mireva/CustomLut2";
    static constexpr float kHeight = 295, kTagBar = 52;

    Engine::SceneObject* Group = nullptr; // the tiles' parent
    Engine::SceneObject* DeleteBtn = nullptr;
    UITagContainer* TagContainer = nullptr;
    Engine::SceneObject* Loading = nullptr;

    static void RegisterTemplate();

    float LayoutHeight() const override { return kHeight; }
    void OnPooled() override { DestroyChildren(); }
    void Refresh() override {}
    void Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) override;

    void OnSelectTag(const std::string& tag);
    void Select(CustomLutItem* tile);
    void Import();
    void OnDelete();
    void RefreshDeleteBtn();
    void DestroyChildren();

    const std::vector<CustomLutItem*>& Items() const { return itemList_; }
    const std::string& LastTag() const { return lastTag_; }
    Data::DataCustomLut* Lut() const;

private:
    void fill(const std::string& tag);

    std::vector<CustomLutItem*> itemList_;
    std::string lastTag_;
};

} // namespace Quorvel::UI
