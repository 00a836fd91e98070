/*
 * Finds or creates the component that hosts shared routines, and ends them with it. Instance tries
 * the remembered handle first, then the scene, and creates an object last, so repeated calls
 * normally skip the search.
 */
#include "props/text/extrudo/StaticCoroutine.h"

#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace Halvane::Common::Utilities {

namespace {
Engine::Handle<StaticCoroutine>& Remembered() {
    static Engine::Handle<StaticCoroutine> host;
    return host;
}
} // namespace

StaticCoroutine* StaticCoroutine::Instance() {
    auto& host = Remembered();
    if (StaticCoroutine* h = host.Get()) return h;
    StaticCoroutine* found = nullptr;
    // Roots awaiting destruction are passed over, since a host found there would soon vanish.
    for (Engine::SceneObject* root : Engine::Scene::Roots())
        if (root && !root->IsDestroyPending() && (found = root->GetComponentInChildren<StaticCoroutine>(true))) break;
    if (!found)
        if (Engine::SceneObject* o = Engine::SceneObject::Create("Static Coroutines"))
            found = o->AddComponent<StaticCoroutine>();
    if (!found) {
        Engine::Log::Error("StaticCoroutine.Instance: Coul not instantiate dummy object for static coroutines.");
        return nullptr;
    }
    host = Engine::Handle<StaticCoroutine>(found);
    return found;
}

void StaticCoroutine::OnDestroy() { StopAllRoutines(); }

void StaticCoroutine::OnApplicationQuit() {
    // Destroys the whole owning object, not just this component.
    if (Owner()) Engine::SceneObject::Destroy(Owner());
}

} // namespace Halvane::Common::Utilities
