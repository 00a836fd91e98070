/*
 * Drives the loading overlay through its background's alpha and the active flags of its parts.
 * Load and FadeIn stop the running animation, reset the parts with showOnly and fade in from zero;
 * FadeOut fades from the current alpha and then hides the root. ShowProgress and SetClose only add
 * to what is showing, so they belong after the call that opens the overlay.
 */
#include "ui/kit/UILoading.h"

#include "ui/hooks/AppHooks.h"
#include "core/Extension.h"
#include "core/NumberFormat.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiFind.h"


namespace Quorvel::UI {
namespace {
void Show(Engine::UI::RectTransform* r, bool on) {
    if (r) r->Owner()->SetActive(on);
}
void Show(Engine::UI::Label* l, bool on) {
    if (l) l->Owner()->SetActive(on);
}
} // namespace

void UILoading::OnCreated() {
    Widget::OnCreated();
    Engine::SceneObject* root = Owner();
    Bkg = root->GetComponent<Engine::UI::Image>();
    Title = Engine::UI::FindComponent<Engine::UI::Label>(root, "Title");
    Progress = Engine::UI::FindComponent<Engine::UI::Label>(root, "Progress");
    LoadingCircle = Engine::UI::RectOf(root->FindChild("LoadingCircle"));
    LoadingBar = Engine::UI::RectOf(root->FindChild("LoadingBar"));
    CloseBtn = Engine::UI::RectOf(root->FindChild("CloseBtn"));
    Engine::UI::BindButton(root, "CloseBtn", [this] { OnClose(); });
}

bool UILoading::Shown() const { return Owner()->ActiveSelf(); }
// The title's own flag can still be on under a hidden root, so both are checked.
bool UILoading::HasTitle() const { return Shown() && Title && Title->Owner()->ActiveSelf(); }
float UILoading::Alpha() const { return Bkg ? Bkg->color.a : 0.0f; }

void UILoading::setAlpha(float a) {
    if (Bkg) Bkg->color = glm::vec4(0, 0, 0, a);
}

// Called before a new fade starts, so that two tweens never write the alpha in turn. The delay
// inside Load is held in sequence_ and is stopped here too.
void UILoading::kill() {
    if (tween_) tween_->Kill();
    if (sequence_) sequence_->Kill();
    tween_ = sequence_ = nullptr;
}

// Hides the title, percentage and close button left from an earlier use; a caller that wants them
// must turn them on again afterwards.
void UILoading::showOnly(ELoadAnim anim) {
    Owner()->SetActive(true);
    Rect()->SetAsLastSibling();
    Show(LoadingCircle, anim == ELoadAnim::Circle);
    Show(LoadingBar, anim == ELoadAnim::Bar);
    Show(Title, false);
    Show(Progress, false);
    Show(CloseBtn, false);
}

// With the default duration of 0.25 s the action runs after about 0.55 s and the overlay is hidden
// after about 0.8 s. Without `fadeout` it stays up until something else hides it.
void UILoading::Load(std::function<void()> onload, float tar, bool fadeout, ELoadAnim anim, float duration) {
    kill();
    showOnly(anim);
    setAlpha(0);
    // The callbacks run later, when the widget may be gone, so they hold a handle and look it up
    // each time instead of keeping `this`.
    Engine::Handle<UILoading> self(this);
    auto fade = [self](float a) {
        if (UILoading* l = self.Get()) l->setAlpha(a);
    };
    // Fade in, wait 0.3 s, run the action; then fade out and hide when asked.
    tween_ = Engine::Tweens::To(0.0f, tar, duration, fade)
                 ->SetEase(Engine::Ease::InExpo)
                 ->SetIgnoreTimeScale()
                 ->SetTarget(Owner());
    tween_->OnComplete([self, onload, fadeout, duration, fade] {
        UILoading* l = self.Get();
        if (!l) return;
        l->sequence_ = Engine::Tweens::Delay(0.3f, [self, onload, fadeout, duration, fade] {
            if (onload) onload();
            // Looked up again after the action, which may have destroyed the widget.
            UILoading* l = self.Get();
            if (!l || !fadeout) return;
            l->tween_ = Engine::Tweens::To(l->Alpha(), 0.0f, duration, fade)
                            ->SetEase(Engine::Ease::OutExpo)
                            ->SetIgnoreTimeScale()
                            ->SetTarget(l->Owner())
                            ->OnComplete([self] {
                                if (UILoading* l = self.Get()) l->Owner()->SetActive(false);
                                // Belongs to the end of Load's own fade-out; FadeOut does not make
                                // this call.
                                AppHooks::Get().ClosePermissionPanels();
                            });
        });
        l->sequence_->SetIgnoreTimeScale()->SetTarget(l->Owner());
    });
}

void UILoading::FadeIn(float alpha, ELoadAnim anim, bool interrupt, float duration) {
    // Without `interrupt`, an overlay at alpha 0.5 stays as it is, while one at 0.2 starts again
    // from zero with the new animation.
    if (!interrupt && Shown() && Alpha() > 0.3f) return;
    kill();
    showOnly(anim);
    setAlpha(0);
    if (duration > 0) {
        Engine::Handle<UILoading> self(this);
        tween_ = Engine::Tweens::To(0.0f, alpha, duration,
                                    [self](float a) {
                                        if (UILoading* l = self.Get()) l->setAlpha(a);
                                    })
                     ->SetEase(Engine::Ease::InExpo)
                     ->SetIgnoreTimeScale()
                     ->SetTarget(Owner());
    } else {
        setAlpha(alpha);
    }
}

void UILoading::FadeOut(float duration) {
    if (!Shown()) return;
    Show(CloseBtn, false);
    kill();
    Engine::Handle<UILoading> self(this);
    // Starting at the current alpha avoids a jump when a fade-in is cut short.
    tween_ = Engine::Tweens::To(Alpha(), 0.0f, duration,
                                [self](float a) {
                                    if (UILoading* l = self.Get()) l->setAlpha(a);
                                })
                 ->SetEase(Engine::Ease::OutExpo)
                 ->SetIgnoreTimeScale()
                 ->SetTarget(Owner())
                 ->OnComplete([self] {
                     if (UILoading* l = self.Get()) l->Owner()->SetActive(false);
                 });
}

// Leaves the background alpha and the close button alone. A negative `progress` hides the
// percentage; 0.42 shows as "42%".
void UILoading::ShowProgress(const std::string& title, int cur, int total, float progress) {
    Owner()->SetActive(true);
    Show(Title, true);
    Show(LoadingCircle, false);
    Show(LoadingBar, false);
    const std::string text = Extension::LocString(title);
    // Step 2 of 5 appends "(2/5)"; with a total of one or less the title stands alone.
    if (Title) Title->SetText(total > 1 ? text + "(" + std::to_string(cur) + "/" + std::to_string(total) + ")" : text);
    Show(Progress, progress >= 0);
    if (Progress && progress >= 0) Progress->SetText(FormatFixed(progress * 100.0f, 0) + "%");
}

void UILoading::SetClose(std::function<void()> cb) {
    closeCB_ = std::move(cb);
    Show(CloseBtn, true);
}

// Hiding the overlay is left to the callback.
void UILoading::OnClose() {
    if (closeCB_) closeCB_();
}

} // namespace Quorvel::UI
