#pragma once
// The colour-grading prop's panel while it holds an imported table: the file's name and a close
// button that drops the table, so that the prop grades by its own parameters again.
#include "ui/kit/UIpropEditor.h"

namespace Engine::UI {
class HorizontalLayoutGroup;
class Label;
} // namespace Engine::UI

namespace Quorvel::UI {

class CustomLutEditor : public UIpropEditor {
public:
    static constexpr const char* kTemplate = "Prefab/UI/Mireva/CustomLut";
    static constexpr float kHeight = 150;

    Engine::UI::Label* FileName = nullptr;
    Engine::UI::HorizontalLayoutGroup* LayoutGroup = nullptr;

    static void RegisterTemplate();

    float LayoutHeight() const override { return kHeight; }
    void OnPooled() override {}
    void Refresh() override {}
    void Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) override;
    void OnClose();
};

} // namespace Quorvel::UI
