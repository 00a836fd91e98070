#pragma once
// The one scene: its root objects, the behaviours that get per-frame hooks, and the destroys
// that wait for the end of the frame. The frame loop drives it; tests may too.
#include "engine/scene/SceneObject.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class Scene {
public:
    static std::vector<SceneObject*> Roots();

    // One pass each, in the order the frame loop calls them.
    static void Update();       // Start of new behaviours, then Update
    static void TickRoutines(); // routines of every behaviour
    static void LateUpdate();
    static void EndOfFrame(); // carries out the pending destroys, frees destroyed objects

    static void SendApplicationPause(bool paused);
    static void SendApplicationQuit();

    // Destroys every object now (hooks run) and frees them (quit, tests).
    static void Clear();

    // While suspended, new components get no Awake/OnEnable; the objects made meanwhile are
    // woken together when the last suspension ends (templates build whole trees this way).
    static void SuspendActivation();
    static void ResumeActivation();

private:
    friend class SceneObject;
    friend class Component;
    friend class Behaviour;
    struct Data;
    static Data& data();
    static std::vector<std::shared_ptr<SceneObject>>& data_roots();
    static std::vector<std::weak_ptr<SceneObject>>& data_pendingObjects();
    static std::vector<std::weak_ptr<Component>>& data_pendingComponents();
    static void registerBehaviour(Behaviour* b);
    static std::vector<std::shared_ptr<Behaviour>> snapshot();
    static void refresh(Behaviour* b);
    static void refreshSubtree(SceneObject* root);
    static void destroyObjectNow(SceneObject* object);
    static void destroyComponentNow(Component* component);
    static void callHook(Behaviour* b, const char* hook, const std::function<void()>& fn);
};

} // namespace Engine
