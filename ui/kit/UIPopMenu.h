#pragma once
// The context menu that opens next to a control: taken from the pool for every opening and
// returned when it closes. It grows away from the screen's middle and opens upwards below the
// horizon line; an entry may open a sub-menu in place, toggle an option, or turn the menu into an
// adjustment panel (a slider or a duration field) with an apply control.
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRect.h"
#include "ui/kit/GroupContainer.h"
#include "ui/kit/UIFrame.h"
#include "ui/kit/UIPopMenuItemData.h"

#include <optional>

namespace Quorvel::UI {

class UIPopMenu : public GroupContainer {
public:
    static constexpr const char* Template = "Prefab/UI/PopMenu/PopMenu";
    static constexpr float MenuWidth = 300;
    // The connector line between the control and the menu.
    static constexpr float LineLength = 60;
    // The fraction of the screen height below which menus open upwards.
    static float HORIZON_HEIGHT();
    // The menu from the pool under `parent`, not yet activated.
    static UIPopMenu* Open(Engine::SceneObject* parent);

    Engine::UI::RectTransform* Menu = nullptr;
    Engine::UI::Image* CenterIcon = nullptr;
    Engine::UI::Image* Bkg = nullptr;
    UIFrame* HighlightFrame = nullptr;
    Engine::UI::Image* Line = nullptr;
    Engine::UI::RectTransform* AdjustGroup = nullptr;
    Engine::UI::Slider* Slider = nullptr;
    Engine::UI::InputField* Duration = nullptr;
    Engine::UI::Label* AdjustTitle = nullptr;

    // Opens at the world point `pos`, highlighting `highlightRect` (world) and copying `icon`.
    void Activate(glm::vec2 pos, const std::optional<Engine::UI::UiRect>& highlightRect, const Engine::UI::Image* icon,
                  const UIPopMenuList& datas);
    void Deactivate();
    void OnApplyAdjustment();
    bool Adjusting() const { return AdjustGroup && AdjustGroup->Owner()->ActiveSelf(); }
    float AdjustValue() const { return adjustP0_; }

    void OnCreated() override;
    void OnPointerClick(Engine::UI::PointerEventData& e) override;
    void OnRelease() override;

private:
    void fill(const UIPopMenuList& datas, bool withSubMenus);
    void onSubMenu(const UIPopMenuList& list);
    void setDuration(float seconds);
    void keepOnScreen();
    float itemHeight() const;
    float canvasScale() const;

    std::function<void(float)> adjustCB_;
    float adjustP0_ = 0;
    glm::vec2 at_{0.0f};
    bool upwards_ = true;
};

} // namespace Quorvel::UI
