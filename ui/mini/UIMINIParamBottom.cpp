/*
 * Turns the exposed parameters into a row of buttons and keeps that row and the upper panel in
 * step. Init builds the top-level controls and has to run before Activate, which lays out their
 * buttons; opening a group or going back swaps the row's contents through Show. A tap goes to
 * OnClick, which drops the previous selection, and on to SelectItem, which fills or toggles the
 * panel or leaves the group. The items' Selected flags and the panel's active state together
 * decide what a tap does.
 */
#include "ui/mini/UIMINIParamBottom.h"

#include "core/Dispatcher.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "mini/MINIGrouping.h"
#include "ui/mini/MINIParam.h"
#include "ui/mini/UIMINIParamUp.h"
#include "ui/kit/ShellWidgets.h"

namespace Quorvel::UI {

using namespace Engine::UI;

namespace {
// Swapping the row destroys its buttons, among them the one whose click is still being handled, so
// the swap is queued on the main dispatcher. With no dispatcher the work runs at once.
void Later(std::function<void()> fn) {
    if (auto* d = Quorvel::Dispatcher::Main()) d->Enqueue(std::move(fn), 1);
    else fn();
}
} // namespace

// The visible icon is the mark of a back button; MakeItem switches it on for that kind alone.
bool UIMINIParamItem::IsBackBtn() const { return BackIcon && BackIcon->Owner()->ActiveSelf(); }

UIMINIParamBottom* UIMINIParamBottom::Create(Engine::SceneObject* parent, UIMINIParamUp* up) {
    Engine::SceneObject* root = CreateUiObject("ParamBottom", parent);
    root->AddComponent<Image>()->color = ShellColors::Bar();
    root->AddComponent<RectMask2D>();
    auto* bar = root->AddComponent<UIMINIParamBottom>();
    bar->Up = up;
    if (up)
        up->OnEscape = [h = Engine::Handle<UIMINIParamBottom>(bar)] {
            // The closure is held by the upper panel and may outlast this bar, so it reaches the
            // bar through a handle and does nothing once that is empty.
            if (UIMINIParamBottom* b = h.Get()) b->HidePanel();
        };
    bar->row_ = CreateUiObject("Buttons", root);
    RectOf(bar->row_)->StretchToParent();
    return bar;
}

void UIMINIParamBottom::Init(const std::vector<std::shared_ptr<Data::BaseParam>>& exposed) {
    // Replaces the controls but not the buttons: the row keeps showing the old ones until
    // Activate.
    Minis.clear();
    for (const auto& r : MINI::MINIGrouping::TopLevel(exposed)) {
        auto control = MINIParam::ToMINI(r);
        control->Init();
        Minis.push_back(control);
    }
}

void UIMINIParamBottom::Activate() { Show(Minis, false); }

UIMINIParamItem* UIMINIParamBottom::MakeItem(const std::shared_ptr<MINIParam>& param, bool back, float x) {
    Engine::SceneObject* o = CreateUiObject(back ? "Back" : "Item", row_);
    auto* item = o->AddComponent<UIMINIParamItem>();
    item->Bkg = o->AddComponent<Image>();
    item->Bkg->color = ShellColors::Pane();
    auto* button = o->AddComponent<Button>();
    button->onClick.AddListener([this, item] { OnClick(item); });
    item->Label = ShellWidgets::Text(o, "Label", "", 16.0f, HAlign::Center);
    RectOf(item->Label->Owner())->StretchToParent({0.0f, 10.0f}, {0.0f, 0.0f});
    item->BackIcon = CreateUiObject("BackIcon", o)->AddComponent<Image>();
    item->BackIcon->SetIcon("SVG/back");
    item->BackIcon->raycastTarget = false;
    item->BackIcon->preserveAspect = true;
    RectOf(item->BackIcon->Owner())->StretchToParent({20.0f, 15.0f}, {-20.0f, -15.0f});
    item->SelectedIcon = CreateUiObject("SelectedIcon", o)->AddComponent<Image>();
    item->SelectedIcon->SetIcon("SVG/play");
    item->SelectedIcon->raycastTarget = false;
    item->SelectedIcon->preserveAspect = true;
    RectTransform* sr = RectOf(item->SelectedIcon->Owner());
    sr->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    sr->SetPivot({0.5f, 0.0f});
    sr->SetSizeDelta({16.0f, 16.0f});
    sr->SetAnchoredPosition({0.0f, 2.0f});
    item->SelectedIcon->Owner()->SetActive(false);
    item->BackIcon->Owner()->SetActive(back);
    item->Label->Owner()->SetActive(!back);
    float width = UIMINIParamItem::BackWidth;
    if (!back && param) {
        item->Param = param;
        item->Label->SetText(param->GetName(0));
        // The width comes from the full name, before a shorter shared label may replace the text:
        // a name 60 wide gives a button of 100, whatever it shows afterwards.
        width = item->Label->PreferredWidth() + 40.0f;
        // Number controls show their shared name without resizing.
        if (const std::string label = param->ButtonLabel(); !label.empty()) item->Label->SetText(label);
        param->Activate();
    }
    item->Width = width;
    RectTransform* r = RectOf(o);
    // Anchored to the bar's full height less 10, and centred, so 5 stay free above and below: a
    // bar of 70 gives buttons of 60.
    r->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    r->SetPivot({0.0f, 0.5f});
    r->SetSizeDelta({width, -10.0f});
    r->SetAnchoredPosition({x, 0.0f});
    item->Label->color = glm::vec4(0.6f, 0.6f, 0.6f, 1.0f);
    return item;
}

void UIMINIParamBottom::Show(const std::vector<std::shared_ptr<MINIParam>>& controls, bool withBack) {
    for (auto* child : row_->Children()) Engine::SceneObject::DestroyImmediate(child);
    // These are bare pointers into the row just destroyed, so they have to go before new buttons
    // are made.
    items_.clear();
    // x is the left edge of the next button. With a back button, that one starts at 8, is 80 wide,
    // and the first control follows at 96.
    float x = 8.0f;
    if (withBack) {
        items_.push_back(MakeItem(nullptr, true, x));
        x += items_.back()->Width + 8.0f;
    }
    for (const auto& c : controls) {
        if (auto* g = dynamic_cast<MINIParamGroup*>(c.get()))
            g->Open = [this](MINIParamGroup& group) { OpenGroup(group); };
        items_.push_back(MakeItem(c, false, x));
        x += items_.back()->Width + 8.0f;
    }
    Canvas::MarkDirty();
}

void UIMINIParamBottom::OpenGroup(MINIParamGroup& group) {
    // The list is copied, so the queued call does not depend on the group object still being
    // there.
    auto children = group.Children;
    Later([this, children] { Show(children, true); });
}

// Applies a selection or its removal but leaves item->Selected alone. The flag is read below to
// tell a second tap from a first, so callers set it after this returns.
void UIMINIParamBottom::SelectItem(UIMINIParamItem* item, bool flag) {
    item->SelectedIcon->Owner()->SetActive(false);
    if (flag) {
        if (item->IsBackBtn()) {
            Later([this] {
                Up->Deactivate();
                Activate();
                if (OnLayoutChanged) OnLayoutChanged();
            });
            return;
        }
        if (item->Selected) {
            // A second tap hides or shows the panel.
            const bool show = !Up->Owner()->ActiveSelf();
            Up->Owner()->SetActive(show);
            if (item->Param) {
                item->Label->color = glm::vec4(1.0f);
                if (show) {
                    // The panel is refilled each time it is shown again, and emptied first so that
                    // rows do not appear twice.
                    Up->ClearItems();
                    item->Param->Select(true, *Up);
                }
                item->SelectedIcon->Owner()->SetActive(true);
                RectOf(item->SelectedIcon->Owner())->SetLocalZRotation(show ? -90.0f : 90.0f);
            }
            return;
        }
        item->SelectedIcon->Owner()->SetActive(true);
        Up->Owner()->SetActive(true);
    }
    // The arrow is turned one way while the panel is shown and the other way while it is hidden.
    RectOf(item->SelectedIcon->Owner())->SetLocalZRotation(Up->Owner()->ActiveSelf() ? -90.0f : 90.0f);
    if (item->Param) {
        item->Label->color = flag ? glm::vec4(1.0f) : glm::vec4(0.6f, 0.6f, 0.6f, 1.0f);
        item->Param->Select(flag, *Up);
        // A group is opened, not selected, so it keeps no arrow.
        if (item->Param->IsGroup()) item->SelectedIcon->Owner()->SetActive(false);
    }
}

void UIMINIParamBottom::OnClick(UIMINIParamItem* item) {
    // Read before anything changes: on a repeated tap the other buttons and the panel's contents
    // are left to SelectItem's toggle.
    const bool again = item->Selected;
    if (!again) {
        for (auto* other : items_)
            if (other != item && other->Selected) {
                SelectItem(other, false);
                other->Selected = false;
                other->Bkg->color = ShellColors::Pane();
            }
        Up->ClearItems();
        Up->Activate(item->IsBackBtn() ? nullptr : item->Param);
    }
    SelectItem(item, true);
    // Back buttons and groups are never marked as selected, so a tap on them is always treated as
    // a first one.
    if (!item->IsBackBtn() && !(item->Param && item->Param->IsGroup())) {
        item->Selected = true;
        item->Bkg->color = ShellColors::Accent() * glm::vec4(1, 1, 1, 0.6f);
    }
    if (OnLayoutChanged) OnLayoutChanged();
    Canvas::MarkDirty();
}

void UIMINIParamBottom::HidePanel() {
    if (!Up || !Up->Owner()->ActiveSelf()) return;
    for (auto* item : items_)
        if (item->Selected && !item->IsBackBtn()) {
            // The selected button already counts as tapped and the panel is showing, so this click
            // takes the toggle path and hides it.
            OnClick(item);
            return;
        }
    // Nothing is selected, so there is no button to go through; the panel is hidden directly and
    // the layout still told.
    Up->Owner()->SetActive(false);
    if (OnLayoutChanged) OnLayoutChanged();
    Canvas::MarkDirty();
}

void UIMINIParamBottom::ResetUI() {
    for (auto* item : items_)
        if (item->Selected) {
            // With the flag cleared, SelectItem takes the first-tap path and fills the emptied
            // panel again; left set, the call would toggle the panel instead.
            item->Selected = false;
            Up->ClearItems();
            SelectItem(item, true);
            item->Selected = true;
            return;
        }
}

} // namespace Quorvel::UI
