/*
 * Shows a list of menu entries on a sheet that slides up into view and back out. Activate fills
 * the rows and pushes the menu on the modal stack, giving both the same close function, so
 * choosing a row and closing from the stack can end in Deactivate. Both directions share tween_
 * and height_, and each stops the slide in progress before starting its own.
 */
#include "ui/kit/UIOverlayMenu.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/UiFind.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/PanelFrame.h"
#include "ui/kit/UIPopMenuItem.h"
#include "ui/kit/UIStyle.h"

namespace Quorvel::UI {

void UIOverlayMenu::OnCreated() {
    GroupContainer::OnCreated();
    Bkg = Engine::UI::FindComponent<Engine::UI::Image>(Owner(), "Sheet");
    Group = Engine::UI::FindComponent<Engine::UI::LayoutGroup>(Owner(), "Sheet/Group");
    ItemPrefab = "PopMenu/PopMenuItem";
}

bool UIOverlayMenu::Shown() const { return Owner()->ActiveSelf(); }

void UIOverlayMenu::Activate(const UIPopMenuList& datas, std::function<void()> closeCB) {
    Owner()->SetActive(true);
    Rect()->SetAsLastSibling();
    closeCB_ = std::move(closeCB);
    if (Bkg) Bkg->color = UIStyle::Instance().Bkg(4);
    const float row = PanelFrame::Metrics().PramItemHeight;
    // Each entry takes one and a half row heights: three entries at a row height of 40 give 180,
    // so the sheet slides from -180 to 0.
    height_ = row * 1.5f * static_cast<float>(datas.size());
    Engine::UI::RectTransform* sheet = Bkg ? Engine::UI::RectOf(Bkg->Owner()) : Rect();
    sheet->SetAnchoredPosition({0, -height_});
    // A closing slide still running would deactivate the menu when it completes, so it has to stop
    // before the menu opens again.
    if (tween_) tween_->Kill();
    Engine::Handle<Engine::SceneObject> target(sheet->Owner());
    tween_ = Engine::Tweens::To(-height_, 0.0f, 0.3f,
                                [target](float y) {
                                    if (Engine::SceneObject* o = target.Get())
                                        Engine::UI::RectOf(o)->SetAnchoredPosition({0, y});
                                })
                 ->SetIgnoreTimeScale()
                 ->SetTarget(sheet->Owner());
    Engine::Handle<UIOverlayMenu> self(this);
    auto close = [self] {
        if (UIOverlayMenu* m = self.Get()) m->Deactivate();
    };
    // The lambda captures locals by reference and is valid only while Activate runs; `close` holds
    // a handle and may be kept longer.
    Reset(static_cast<int>(datas.size()), [&](int i, GroupItem* item) {
        if (auto* rowItem = dynamic_cast<UIPopMenuItem*>(item))
            rowItem->Activate(datas[static_cast<size_t>(i)], true, close, nullptr);
    });
    sheet->SetHeight(height_);
    ModalStack::Push(this, close);
}

void UIOverlayMenu::Deactivate() {
    // Done before the Shown() check, so a menu that is already hidden still leaves the stack.
    ModalStack::Remove(this);
    if (!Shown()) return;
    if (tween_) tween_->Kill();
    Engine::UI::RectTransform* sheet = Bkg ? Engine::UI::RectOf(Bkg->Owner()) : Rect();
    Engine::Handle<Engine::SceneObject> target(sheet->Owner());
    Engine::Handle<Engine::SceneObject> root(Owner());
    // Starts from the present position, so closing halfway through the opening slide does not
    // jump. Shown() stays true until the slide ends.
    tween_ = Engine::Tweens::To(sheet->AnchoredPosition().y, -height_, 0.2f,
                                [target](float y) {
                                    if (Engine::SceneObject* o = target.Get())
                                        Engine::UI::RectOf(o)->SetAnchoredPosition({0, y});
                                })
                 ->SetIgnoreTimeScale()
                 ->SetTarget(Owner())
                 ->OnComplete([root] {
                     if (Engine::SceneObject* o = root.Get()) o->SetActive(false);
                 });
    // Runs from a copy, because the callback may call Activate, which replaces closeCB_. The
    // closing slide is already in tween_ by then, so Activate can stop it.
    auto cb = closeCB_; // runs at once, not after the slide
    if (cb) cb();
}

} // namespace Quorvel::UI
