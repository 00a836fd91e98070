#pragma once
// The loading overlay of the overlay canvas: a black full-screen background whose opacity is
// tweened, a spinning circle or a bar, a title with a step counter, a percentage and an optional
// close button. Long work runs behind it (Load runs an action once the screen is dark).
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/kit/Widget.h"

#include <functional>
#include <string>

namespace Quorvel::UI {

enum class ELoadAnim : int { None = 0, Circle = 1, Bar = 2 };

class UILoading : public Widget {
public:
    Engine::UI::Label* Title = nullptr;
    Engine::UI::Label* Progress = nullptr;
    Engine::UI::RectTransform* LoadingCircle = nullptr;
    Engine::UI::RectTransform* LoadingBar = nullptr;
    Engine::UI::RectTransform* CloseBtn = nullptr;
    Engine::UI::Image* Bkg = nullptr;

    // Fades to `tar`, waits 0.3 s, runs `onload`; with `fadeout` then fades out and hides.
    void Load(std::function<void()> onload, float tar, bool fadeout, ELoadAnim anim = ELoadAnim::Circle,
              float duration = 0.25f);
    void FadeIn(float alpha, ELoadAnim anim = ELoadAnim::Circle, bool interrupt = false, float duration = 0.25f);
    void FadeOut(float duration = 0.25f);
    void ShowProgress(const std::string& title, int cur, int total, float progress);
    void SetClose(std::function<void()> cb);
    void OnClose();

    bool Shown() const;
    bool HasTitle() const;
    float Alpha() const;

    void OnCreated() override;

private:
    void showOnly(ELoadAnim anim);
    void setAlpha(float a);
    void kill();

    Engine::Tween::Ptr tween_;
    Engine::Tween::Ptr sequence_;
    std::function<void()> closeCB_;
};

} // namespace Quorvel::UI
