/*
 * Moves a finger image to the pointer and animates a circle around it on presses and releases.
 * LateUpdate polls the main button, compares it with the state of the previous update and starts
 * tweens when it changes. The tweens write the circle's scale and alpha, and kill() ends the
 * running ones before new ones start. The static Show flag turns the indicator on and off, and is
 * read at creation and at each late update.
 */
#include "ui/kit/UICursor.h"

#include "core/Env.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiFind.h"

namespace Quorvel::UI {

bool UICursor::Show = false;

void UICursor::OnCreated() {
    Widget::OnCreated();
    Finger = Engine::UI::FindComponent<Engine::UI::Image>(Owner(), "Finger");
    Circle = Engine::UI::FindComponent<Engine::UI::Image>(Owner(), "Circle");
    // Hidden from the start: the first late update may come after the first drawn frame.
    for (Engine::UI::Image* icon : {Finger, Circle})
        if (icon && !Show) icon->Owner()->SetActive(false);
}

// Both animations write to the same circle, so the old ones have to end before new ones begin, or
// they would compete for its scale and alpha.
void UICursor::kill() {
    if (tween_) tween_->Kill();
    if (fade_) fade_->Kill();
    tween_ = fade_ = nullptr;
}

void UICursor::LateUpdate() {
    if (!Finger || !Circle) return;
    if (!Show) {
        Finger->Owner()->SetActive(false);
        Circle->Owner()->SetActive(false);
        return;
    }
    auto& input = Engine::UI::EventSystem::Current()->InputSource();
    const bool down = input.MouseButton(0);
    const bool phone = Env::IsAndroid() || Env::IsIphone();
    // On a phone the finger shows while the screen is touched. Elsewhere it stays visible, as the
    // pointer has a position without a press.
    Finger->Owner()->SetActive(!phone || down);
    PlaceAtScreen(Rect(), input.MousePosition());
    // The change from the previous update makes each of these true for a single update, so holding
    // the button does not restart the animation.
    const bool pressed = down && !wasDown_, released = !down && wasDown_;
    wasDown_ = down;
    // The tweens hold handles instead of pointers, so a step that runs after the object is gone
    // does nothing.
    Engine::Handle<Engine::SceneObject> circle(Circle->Owner());
    auto scale = [circle](glm::vec2 s) {
        if (Engine::SceneObject* o = circle.Get()) Engine::UI::RectOf(o)->SetLocalScale(s);
    };
    if (pressed) {
        kill();
        Circle->Owner()->SetActive(true);
        // An interrupted fade may have left the alpha below 1.
        Circle->color = glm::vec4(1.0f);
        tween_ = Engine::Tweens::To(glm::vec2(2.0f), glm::vec2(0.5f), 0.2f, scale)->SetTarget(Circle->Owner());
    } else if (released) {
        kill();
        Circle->Owner()->SetActive(true);
        Circle->color = glm::vec4(1.0f);
        Engine::Handle<UICursor> self(this);
        // The cubic ease holds the circle visible at first: halfway through, its alpha is still 1
        // - 0.125 = 0.875.
        fade_ = Engine::Tweens::To(1.0f, 0.0f, 0.2f,
                                   [self](float a) {
                                       if (UICursor* c = self.Get()) c->Circle->color.a = a;
                                   })
                    ->SetEase(Engine::Ease::InCubic)
                    ->SetTarget(Circle->Owner());
        tween_ = Engine::Tweens::To(glm::vec2(0.5f), glm::vec2(2.0f), 0.2f, scale)
                     ->SetTarget(Circle->Owner())
                     ->OnComplete([circle] {
                         if (Engine::SceneObject* o = circle.Get()) o->SetActive(false);
                     });
    }
}

} // namespace Quorvel::UI
