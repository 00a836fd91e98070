/*
 * Runs one endless scale tween while the component is enabled and kills it on disable.
 */
#include "ui/kit/FLScaleTween.h"

#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace Quorvel::UI {

void FLScaleTween::OnEnable() {
    // Two endless tweens would otherwise fight over the same scale.
    if (tween_) tween_->Kill();
    // The callback holds a handle, not a raw pointer, because the object may be gone when the
    // tween steps.
    Engine::Handle<Engine::SceneObject> target(Owner());
    const glm::vec2 from = Engine::UI::RectOf(Owner())->LocalScale();
    tween_ = Engine::Tweens::To(from, glm::vec2(scaleSize), animatTime,
                                [target](glm::vec2 s) {
                                    if (Engine::SceneObject* o = target.Get()) Engine::UI::RectOf(o)->SetLocalScale(s);
                                })
                 ->SetDelay(delay)
                 ->SetEase(Engine::Ease::InOutSine)
                 ->SetLoops(-1, Engine::LoopType::Yoyo)
                 ->SetTarget(Owner());
}

void FLScaleTween::OnDisable() {
    if (tween_) tween_->Kill();
    tween_ = nullptr;
}

} // namespace Quorvel::UI
