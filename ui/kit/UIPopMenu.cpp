/*
 * Places, fills and closes a context menu beside a point on the screen. Open only fetches the
 * object; the caller must then call Activate, which resets what an earlier opening may have left,
 * places the parts, fills the rows and registers a closing callback with ModalStack. Rows answer
 * through the callbacks made in fill: one closes the menu, the other swaps its content for a
 * sub-menu or the adjustment panel. The point and direction stay in at_ and upwards_, so the menu
 * can be fitted to the screen again whenever its height is set.
 */
#include "ui/kit/UIPopMenu.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Extension.h"
#include "core/NumberFormat.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFind.h"
#include "engine/ui/UiPool.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/PanelFrame.h"
#include "ui/kit/UIPopMenuItem.h"
#include "ui/kit/UIStyle.h"

#include <algorithm>
#include <cstdlib>

namespace Quorvel::UI {

float UIPopMenu::HORIZON_HEIGHT() { return Config::Instance().Orientation() == EOrientation::Portrait ? 0.7f : 0.5f; }

// Null when the pool yields no object or the object carries no UIPopMenu.
UIPopMenu* UIPopMenu::Open(Engine::SceneObject* parent) {
    Engine::SceneObject* o = Engine::UI::UiPool::Get(Template, parent);
    return o ? o->GetComponent<UIPopMenu>() : nullptr;
}

void UIPopMenu::OnCreated() {
    GroupContainer::OnCreated();
    Engine::SceneObject* root = Owner();
    // The paths must match the prefab's child names; later code tests these pointers before using
    // them.
    Menu = Engine::UI::RectOf(root->FindChild("Menu"));
    Bkg = Engine::UI::FindComponent<Engine::UI::Image>(root, "Menu");
    Group = Engine::UI::FindComponent<Engine::UI::LayoutGroup>(root, "Menu/Group");
    CenterIcon = Engine::UI::FindComponent<Engine::UI::Image>(root, "CenterIcon");
    HighlightFrame = Engine::UI::FindComponent<UIFrame>(root, "HighlightFrame");
    Line = Engine::UI::FindComponent<Engine::UI::Image>(root, "Line");
    AdjustGroup = Engine::UI::RectOf(root->FindChild("Menu/AdjustGroup"));
    Slider = Engine::UI::FindComponent<Engine::UI::Slider>(root, "Menu/AdjustGroup/Slider");
    Duration = Engine::UI::FindComponent<Engine::UI::InputField>(root, "Menu/AdjustGroup/Duration");
    AdjustTitle = Engine::UI::FindComponent<Engine::UI::Label>(root, "Menu/AdjustGroup/AdjustTitle");
    ItemPrefab = "PopMenu/PopMenuItem";
    Engine::UI::BindButton(root, "Menu/AdjustGroup/Apply", [this] { OnApplyAdjustment(); });
    // The slider writes its value directly, while typed text goes through setDuration, which
    // limits it and rewrites the field.
    if (Slider) Slider->onValueChanged.AddListener([this](float v) { adjustP0_ = v; });
    if (Duration)
        Duration->onEndEdit.AddListener(
            [this](const std::string& text) { setDuration(std::strtof(text.c_str(), nullptr)); });
}

float UIPopMenu::itemHeight() const { return PanelFrame::Metrics().PramItemHeight; }

float UIPopMenu::canvasScale() const { return CanvasScaleOf(Owner()); }

void UIPopMenu::Activate(glm::vec2 pos, const std::optional<Engine::UI::UiRect>& highlightRect,
                         const Engine::UI::Image* icon, const UIPopMenuList& datas) {
    Owner()->SetActive(true);
    Rect()->SetAsLastSibling();
    const UIStyle& style = UIStyle::Instance();
    // World sizes are divided by this scale to become canvas units: 120 at a scale of 1.5 gives
    // 80.
    const float scale = canvasScale();
    if (CenterIcon) {
        CenterIcon->Owner()->SetActive(icon != nullptr);
        if (icon) {
            CenterIcon->SetIcon(icon->IconPath());
            CenterIcon->color = icon->color;
            const auto c = Engine::UI::RectOf(icon->Owner())->WorldRect();
            Engine::UI::RectOf(CenterIcon->Owner())->SetSizeDelta(c.Size() / scale);
        }
    }
    // The root sits at the point; everything else is placed relative to it.
    PlaceAtScreen(Rect(), pos);
    if (HighlightFrame) {
        // Hidden first because a reused object may still show the frame; it returns below only
        // when a rectangle is given.
        HighlightFrame->Owner()->SetActive(false);
        HighlightFrame->CustomColor = style.HighlightColor1();
    }
    if (Bkg) Bkg->color = style.Bkg(1);
    if (Line) Line->color = style.HighlightColor1();
    // An earlier use may have ended in the adjustment panel, with the rows hidden.
    if (AdjustGroup) AdjustGroup->Owner()->SetActive(false);
    if (Group) Group->Owner()->SetActive(true);
    adjustCB_ = nullptr;

    if (highlightRect && HighlightFrame) {
        HighlightFrame->Owner()->SetActive(true);
        auto* r = Engine::UI::RectOf(HighlightFrame->Owner());
        // Anchored to the middle of the root with the pivot at the lower left, the frame is offset
        // by its minimum corner relative to the point: corner (350, 280), point (400, 300) and
        // scale 2 give (-25, -10).
        r->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        r->SetPivot({0, 0});
        r->SetSizeDelta(highlightRect->Size() / scale);
        r->SetAnchoredPosition((highlightRect->Min() - pos) / scale);
    }

    const glm::vec2 screen = Engine::UI::Canvas::ScreenSize();
    // In the right half the menu's right edge meets the point, otherwise its left edge does: on a
    // screen 1920 wide, x = 1500 lies past 960 and grows leftwards.
    const bool leftwards = pos.x > screen.x * 0.5f;
    const bool upwards = pos.y <= HORIZON_HEIGHT() * screen.y;
    // Both must be stored before fill, because keepOnScreen reads them from there.
    at_ = pos;
    upwards_ = upwards;
    if (Menu) {
        Menu->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        Menu->SetPivot({leftwards ? 1.0f : 0.0f, upwards ? 0.0f : 1.0f});
        Menu->SetAnchoredPosition({0, upwards ? LineLength : -LineLength});
    }
    if (Line) {
        auto* l = Engine::UI::RectOf(Line->Owner());
        l->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        l->SetPivot({0.5f, upwards ? 0.0f : 1.0f});
        l->SetAnchoredPosition({0, 0});
        l->SetSizeDelta({2, LineLength});
    }
    fill(datas, true);
    // The handle makes a late call harmless once the menu is gone.
    ModalStack::Push(this, [h = Engine::Handle<UIPopMenu>(this)] {
        if (UIPopMenu* m = h.Get()) m->Deactivate();
    });
}

void UIPopMenu::fill(const UIPopMenuList& datas, bool withSubMenus) {
    Engine::Handle<UIPopMenu> self(this);
    auto close = [self] {
        if (UIPopMenu* m = self.Get()) m->Deactivate();
    };
    // Left empty for the rows of a sub-menu, so a click on one closes the menu even if its entry
    // has a list of its own.
    UIPopMenuItem::ResetCB reset;
    if (withSubMenus)
        reset = [self](const UIPopMenuList& list) {
            if (UIPopMenu* m = self.Get()) m->onSubMenu(list);
        };
    Reset(static_cast<int>(datas.size()), [&](int i, GroupItem* item) {
        if (auto* row = dynamic_cast<UIPopMenuItem*>(item))
            row->Activate(datas[static_cast<size_t>(i)], false, close, reset);
    });
    if (Menu) {
        // Wide enough for the longest entry, so no text runs past the menu's edge.
        float width = MenuWidth;
        // The insets of 58 and 44 are added to the text: a text 250 wide gives 352, while texts up
        // to 198 keep the minimum of 300.
        for (GroupItem* item : OriItemList())
            if (auto* row = dynamic_cast<UIPopMenuItem*>(item); row && row->Text)
                width = std::max(width,
                                 row->Text->PreferredWidth() + UIPopMenuItem::TextLeft + UIPopMenuItem::TextRight);
        Menu->SetWidth(width);
        // The height has to be set before keepOnScreen, which measures the menu.
        Menu->SetHeight(itemHeight() * static_cast<float>(datas.size()));
        keepOnScreen();
    }
}

// A menu taller than the room on its side of the control (a short or portrait window) slides
// along its line until its far edge meets the screen's; its near edge stays on the screen first.
void UIPopMenu::keepOnScreen() {
    if (!Menu) return;
    const float scale = canvasScale();
    if (!(scale > 0.0f)) return;
    const float screenH = Engine::UI::Canvas::ScreenSize().y;
    const float h = Menu->Height() * scale;
    // Starts from the line's end on each call, so a short sub-menu does not inherit the shift of a
    // tall list before it.
    float y = upwards_ ? LineLength : -LineLength;
    if (upwards_) {
        const float top = at_.y + y * scale + h;
        // With a screen 1000 high, scale 1, the point at 600 and a menu of 500, top is 1160 and y
        // drops from 60 to -100. A menu of 1200 would drop to -800, below the screen, so the next
        // line stops y at -600, where the near edge sits at 0.
        if (top > screenH) y -= (top - screenH) / scale;
        if (at_.y + y * scale < 0.0f) y = -at_.y / scale;
    } else {
        const float bottom = at_.y + y * scale - h;
        // bottom is negative here, so subtracting it raises the menu.
        if (bottom < 0.0f) y -= bottom / scale;
        if (at_.y + y * scale > screenH) y = (screenH - at_.y) / scale;
    }
    Menu->SetAnchoredPosition({Menu->AnchoredPosition().x, y});
}

void UIPopMenu::onSubMenu(const UIPopMenuList& list) {
    // Exactly one entry with an AdjustCB becomes the panel; a longer list is shown as rows even if
    // it holds such entries.
    if (list.size() == 1 && list[0].AdjustCB) {
        const UIPopMenuItemData& entry = list[0];
        if (Group) Group->Owner()->SetActive(false);
        if (AdjustGroup) AdjustGroup->Owner()->SetActive(true);
        if (AdjustTitle) AdjustTitle->SetText(entry.Text);
        adjustCB_ = entry.AdjustCB;
        adjustP0_ = entry.AdjustP0;
        // Compares displayed texts, so the caller must have localised the same key for the
        // duration field to replace the slider.
        const bool duration = entry.Text == Extension::LocString("_duration");
        if (Duration) Duration->Owner()->SetActive(duration);
        if (Slider) Slider->Owner()->SetActive(!duration);
        if (duration) {
            if (Duration) {
                // Setting the text without notifying keeps the exact start value: 1.234 is shown
                // as 1.23 but still applied as 1.234 if the field is left alone.
                Duration->SetTextWithoutNotify(FormatFixed(adjustP0_, 2));
                Duration->SetInteractable(true);
            }
            if (Menu) {
                Menu->SetHeight(3 * itemHeight());
                keepOnScreen();
            }
        } else if (Slider) {
            Slider->minValue = 0;
            Slider->maxValue = 2;
            Slider->SetValueWithoutNotify(adjustP0_);
        }
        return;
    }
    fill(list, false); // entries of a sub-menu open no further sub-menus
}

// One frame (1 / FPS) to two hours.
void UIPopMenu::setDuration(float seconds) {
    const float fps = ProjectConfig::Instance().FPS();
    // Text that is not a number arrives as 0 and is raised to this minimum, 0.02 at 50 FPS; 9000
    // is cut to 7200. Without a positive FPS the minimum is 0.
    const float minimum = fps > 0.0f ? 1.0f / fps : 0.0f;
    adjustP0_ = std::clamp(seconds, minimum, 7200.0f);
    if (Duration) Duration->SetTextWithoutNotify(FormatFixed(adjustP0_, 2));
}

void UIPopMenu::OnApplyAdjustment() {
    // Copied before the call, since OnRelease clears adjustCB_ and the action may itself close the
    // menu.
    auto cb = adjustCB_;
    const float v = adjustP0_;
    if (cb) cb(v);
    Deactivate();
}

// A click on the menu's background (outside its rows) closes it.
void UIPopMenu::OnPointerClick(Engine::UI::PointerEventData& e) {
    if (e.dragging) return;
    // Tests where the press began, so a click that started on a row does not close the menu here.
    if (e.rawPointerPress.Get() == Owner()->FindChild("Blocker")) Deactivate();
}

void UIPopMenu::Deactivate() {
    // The stack entry is removed even when the object is already inactive; only an active object
    // is handed to the pool, so repeated calls are harmless on an inactive one.
    ModalStack::Remove(this);
    if (!Owner()->ActiveSelf()) return;
    Engine::UI::UiPool::Destroy(Owner());
}

void UIPopMenu::OnRelease() {
    GroupContainer::OnRelease();
    // Drops whatever the action captured, so it does not live on with the pooled object.
    adjustCB_ = nullptr;
    ModalStack::Remove(this);
}

} // namespace Quorvel::UI
