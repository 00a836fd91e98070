/*
 * Takes rotateSpeed times the frame time off the z angle each frame: 300 over 0.02 s is 6 degrees.
 */
#include "ui/kit/FLRotate.h"

#include "engine/app/Time.h"
#include "engine/ui/RectTransform.h"

namespace Quorvel::UI {

void FLRotate::Update() {
    Engine::UI::RectTransform* r = Engine::UI::RectOf(Owner());
    r->SetLocalZRotation(r->LocalZRotation() - rotateSpeed * Engine::Time::DeltaTime());
}

} // namespace Quorvel::UI
