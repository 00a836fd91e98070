#pragma once
// The MINI screen's group bar: one button per top-level control, or, inside a group, a back
// button and the group's controls. A tap selects a button and fills the upper panel; a tap on
// the selected button hides or shows the panel.
#include "ui/kit/Widget.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine::UI {
class Image;
class Label;
} // namespace Engine::UI
namespace Quorvel::Data {
class BaseParam;
}

namespace Quorvel::UI {

class MINIParam;
class MINIParamGroup;
class UIMINIParamUp;
class UIMINIParamBottom;

class UIMINIParamItem : public Widget {
public:
    static constexpr float BackWidth = 80.0f;
    Engine::UI::Label* Label = nullptr;
    Engine::UI::Image* BackIcon = nullptr;
    Engine::UI::Image* SelectedIcon = nullptr;
    Engine::UI::Image* Bkg = nullptr;
    std::shared_ptr<MINIParam> Param;
    bool Selected = false;
    bool IsBackBtn() const;
    float Width = 0.0f;
};

class UIMINIParamBottom : public Widget {
public:
    static constexpr float Height = 70.0f;
    static UIMINIParamBottom* Create(Engine::SceneObject* parent, UIMINIParamUp* up);

    UIMINIParamUp* Up = nullptr;
    std::vector<std::shared_ptr<MINIParam>> Minis;
    // Called after a selection changes the panel (the screen lays itself out again).
    std::function<void()> OnLayoutChanged;

    // The top-level controls of the exposed parameters.
    void Init(const std::vector<std::shared_ptr<Data::BaseParam>>& exposed);
    // One button per top-level control, none selected.
    void Activate();
    void OnClick(UIMINIParamItem* item);
    void ResetUI();
    // Hides the upper panel as a second tap on the selected control's button does.
    void HidePanel();
    const std::vector<UIMINIParamItem*>& Items() const { return items_; }

private:
    void Show(const std::vector<std::shared_ptr<MINIParam>>& controls, bool withBack);
    UIMINIParamItem* MakeItem(const std::shared_ptr<MINIParam>& param, bool back, float x);
    void SelectItem(UIMINIParamItem* item, bool flag);
    void OpenGroup(MINIParamGroup& group);

    Engine::SceneObject* row_ = nullptr;
    std::vector<UIMINIParamItem*> items_;
};

} // namespace Quorvel::UI
