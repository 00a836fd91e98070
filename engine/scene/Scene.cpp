#include "engine/scene/Scene.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <exception>

namespace Engine {

struct Scene::Data {
    std::vector<std::shared_ptr<SceneObject>> roots;
    std::vector<std::weak_ptr<Behaviour>> behaviours; // creation order = hook order
    std::vector<std::weak_ptr<SceneObject>> pendingObjects;
    std::vector<std::weak_ptr<Component>> pendingComponents;
    std::vector<std::shared_ptr<void>> graveyard; // destroyed, freed at the end of the frame
    int suspended = 0;
    std::vector<std::weak_ptr<Behaviour>> deferredRefresh;
};

Scene::Data& Scene::data() {
    static Data* d = new Data(); // outlives static teardown; Clear frees the objects
    return *d;
}

std::vector<std::shared_ptr<SceneObject>>& Scene::data_roots() { return data().roots; }
std::vector<std::weak_ptr<SceneObject>>& Scene::data_pendingObjects() { return data().pendingObjects; }
std::vector<std::weak_ptr<Component>>& Scene::data_pendingComponents() { return data().pendingComponents; }

void Scene::registerBehaviour(Behaviour* b) {
    data().behaviours.push_back(std::static_pointer_cast<Behaviour>(b->shared_from_this()));
}

std::vector<SceneObject*> Scene::Roots() {
    std::vector<SceneObject*> out;
    for (auto& r : data().roots)
        if (!r->destroyed_) out.push_back(r.get());
    return out;
}

void Scene::callHook(Behaviour* b, const char* hook, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string("exception in ") + hook + " of \"" + (b->Owner() ? b->Owner()->Path() : "?") +
                   "\": " + e.what());
    } catch (...) {
        Log::Error(std::string("exception in ") + hook + " of \"" + (b->Owner() ? b->Owner()->Path() : "?") + "\"");
    }
}

void Scene::refresh(Behaviour* b) {
    if (b->destroyed_) return;
    SceneObject* o = b->Owner();
    if (!o || o->destroyed_ || o->destroying_) return;
    Data& d = data();
    if (d.suspended > 0) {
        d.deferredRefresh.push_back(std::static_pointer_cast<Behaviour>(b->shared_from_this()));
        return;
    }
    std::shared_ptr<Component> keep = b->shared_from_this();
    if (o->ActiveInHierarchy() && !b->awoken_) {
        b->awoken_ = true;
        callHook(b, "Awake", [b] { b->Awake(); });
        if (b->destroyed_ || o->destroyed_ || o->destroying_) return;
    }
    bool active = o->ActiveInHierarchy();
    bool want = active && b->enabled_ && b->awoken_;
    if (want && !b->enabledState_) {
        b->enabledState_ = true;
        callHook(b, "OnEnable", [b] { b->OnEnable(); });
    } else if (!want && b->enabledState_) {
        b->enabledState_ = false;
        callHook(b, "OnDisable", [b] { b->OnDisable(); });
    }
    if (!o->ActiveInHierarchy()) b->StopAllRoutines();
}

namespace {

void collectSubtree(SceneObject* root, std::vector<std::shared_ptr<SceneObject>>& out) {
    out.push_back(root->shared_from_this());
    for (SceneObject* c : root->Children()) collectSubtree(c, out);
}

std::vector<std::shared_ptr<Behaviour>> behavioursOf(const std::vector<std::shared_ptr<SceneObject>>& objects) {
    std::vector<std::shared_ptr<Behaviour>> out;
    for (auto& o : objects)
        for (Component* c : o->Components())
            if (auto* b = dynamic_cast<Behaviour*>(c))
                out.push_back(std::static_pointer_cast<Behaviour>(b->shared_from_this()));
    return out;
}

} // namespace

void Scene::refreshSubtree(SceneObject* root) {
    std::vector<std::shared_ptr<SceneObject>> objects;
    collectSubtree(root, objects);
    for (auto& b : behavioursOf(objects)) refresh(b.get());
}

void Scene::SuspendActivation() { ++data().suspended; }

void Scene::ResumeActivation() {
    Data& d = data();
    if (d.suspended == 0) return;
    if (--d.suspended > 0) return;
    std::vector<std::weak_ptr<Behaviour>> pending;
    pending.swap(d.deferredRefresh);
    for (auto& w : pending)
        if (auto b = w.lock()) refresh(b.get());
}

std::vector<std::shared_ptr<Behaviour>> Scene::snapshot() {
    Data& d = data();
    std::erase_if(d.behaviours, [](auto& w) {
        auto b = w.lock();
        return !b || b->destroyed_;
    });
    std::vector<std::shared_ptr<Behaviour>> out;
    out.reserve(d.behaviours.size());
    for (auto& w : d.behaviours)
        if (auto b = w.lock()) out.push_back(std::move(b));
    return out;
}

void Scene::Update() {
    auto all = snapshot();
    for (auto& b : all) {
        if (b->destroyed_ || !b->enabledState_ || b->started_) continue;
        b->started_ = true;
        callHook(b.get(), "Start", [&b] { b->Start(); });
    }
    for (auto& b : all)
        if (!b->destroyed_ && b->enabledState_ && b->started_) callHook(b.get(), "Update", [&b] { b->Update(); });
}

void Scene::TickRoutines() {
    for (auto& b : snapshot())
        if (!b->destroyed_ && !b->routines_.empty()) b->tickRoutines();
}

void Scene::LateUpdate() {
    for (auto& b : snapshot())
        if (!b->destroyed_ && b->enabledState_ && b->started_)
            callHook(b.get(), "LateUpdate", [&b] { b->LateUpdate(); });
}

void Scene::SendApplicationPause(bool paused) {
    for (auto& b : snapshot())
        if (!b->destroyed_ && b->awoken_)
            callHook(b.get(), "OnApplicationPause", [&] { b->OnApplicationPause(paused); });
}

void Scene::SendApplicationQuit() {
    for (auto& b : snapshot())
        if (!b->destroyed_ && b->awoken_) callHook(b.get(), "OnApplicationQuit", [&b] { b->OnApplicationQuit(); });
}

void Scene::EndOfFrame() {
    Data& d = data();
    // Hooks of a destroy may ask for more destroys; they are carried out in the same frame.
    for (int round = 0; round < 64 && !(d.pendingObjects.empty() && d.pendingComponents.empty()); ++round) {
        std::vector<std::weak_ptr<SceneObject>> objects;
        objects.swap(d.pendingObjects);
        for (auto& w : objects)
            if (auto o = w.lock()) destroyObjectNow(o.get());
        std::vector<std::weak_ptr<Component>> components;
        components.swap(d.pendingComponents);
        for (auto& w : components)
            if (auto c = w.lock()) destroyComponentNow(c.get());
    }
    std::vector<std::shared_ptr<void>> dead;
    dead.swap(d.graveyard);
    dead.clear(); // destructors may run user code that touches the scene: not while swapping
}

void Scene::Clear() {
    Data& d = data();
    for (int round = 0; round < 64 && !d.roots.empty(); ++round) {
        std::vector<std::shared_ptr<SceneObject>> roots = d.roots;
        for (auto& r : roots) destroyObjectNow(r.get());
    }
    d.pendingObjects.clear();
    d.pendingComponents.clear();
    d.behaviours.clear();
    d.deferredRefresh.clear();
    d.suspended = 0;
    std::vector<std::shared_ptr<void>> dead;
    dead.swap(d.graveyard);
    dead.clear();
}

void Scene::destroyObjectNow(SceneObject* object) {
    if (object->destroyed_ || object->destroying_) return;
    std::shared_ptr<SceneObject> keep = object->shared_from_this();
    std::vector<std::shared_ptr<SceneObject>> objects;
    collectSubtree(object, objects);
    for (auto& o : objects) o->destroying_ = true;
    auto behaviours = behavioursOf(objects);
    for (auto& b : behaviours) {
        b->StopAllRoutines();
        if (b->enabledState_) {
            b->enabledState_ = false;
            callHook(b.get(), "OnDisable", [&b] { b->OnDisable(); });
        }
    }
    for (auto& b : behaviours)
        if (b->awoken_ && !b->destroyed_) callHook(b.get(), "OnDestroy", [&b] { b->OnDestroy(); });

    // Hooks may have added children or components: everything below goes now.
    objects.clear();
    collectSubtree(object, objects);
    for (auto& o : objects) {
        o->destroyed_ = true;
        for (auto& c : o->components_) c->destroyed_ = true;
    }
    auto& list = object->parent_ ? object->parent_->children_ : data().roots;
    auto it = std::find(list.begin(), list.end(), keep);
    if (it != list.end()) list.erase(it);
    object->parent_ = nullptr;
    data().graveyard.push_back(keep);
}

void Scene::destroyComponentNow(Component* component) {
    if (component->destroyed_) return;
    std::shared_ptr<Component> keep = component->shared_from_this();
    if (auto* b = dynamic_cast<Behaviour*>(component)) {
        b->StopAllRoutines();
        if (b->enabledState_) {
            b->enabledState_ = false;
            callHook(b, "OnDisable", [b] { b->OnDisable(); });
        }
        if (b->awoken_ && !b->destroyed_) {
            b->destroyed_ = true; // no second OnDestroy should the hook destroy it again
            callHook(b, "OnDestroy", [b] { b->OnDestroy(); });
        }
    }
    component->destroyed_ = true;
    if (SceneObject* o = component->Owner()) {
        auto& list = o->components_;
        auto it = std::find(list.begin(), list.end(), keep);
        if (it != list.end()) list.erase(it);
    }
    data().graveyard.push_back(keep);
}

} // namespace Engine
