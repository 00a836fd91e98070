/*
 * Keeps released instances in per-path lists of handles under one inactive root, so a later
 * request for the same path can take one back instead of instantiating. The PooledObject component
 * added at creation carries the path, which decides on release whether an object is kept and in
 * which list. Root and lists live in one static shared by the whole class; Get and Destroy both go
 * through poolRoot, which empties the lists whenever it has to make a new root.
 */
#include "engine/ui/UiPool.h"

#include "engine/scene/Templates.h"
#include "engine/ui/RectTransform.h"

#include <map>
#include <vector>

namespace Engine::UI {
namespace {

// Marks an instance with the template it came from.
class PooledObject : public Component {
public:
    std::string path;
};

struct Pool {
    Handle<SceneObject> root; // inactive: kept instances sleep under it
    std::map<std::string, std::vector<Handle<SceneObject>>> kept;
};
Pool& pool() {
    static Pool p;
    return p;
}

SceneObject* poolRoot() {
    Pool& p = pool();
    if (SceneObject* r = p.root.Get()) return r;
    SceneObject* r = CreateUiObject("UIPool", nullptr);
    r->SetActive(false);
    p.root = Handle<SceneObject>(r);
    p.kept.clear(); // the old root went with the scene
    return r;
}

void place(SceneObject* o, SceneObject* parent) {
    RectTransform* r = o->GetComponent<RectTransform>();
    RectTransform* pr = parent ? parent->GetComponent<RectTransform>() : nullptr;
    if (r && (pr || !parent)) r->SetParent(pr, false);
    else o->SetParent(parent, false);
}

} // namespace

SceneObject* UiPool::CreateNewObj(const std::string& path, SceneObject* parent) {
    SceneObject* o = Templates::Instantiate(path, parent);
    if (o) o->AddComponent<PooledObject>()->path = path;
    return o;
}

SceneObject* UiPool::Get(const std::string& path, SceneObject* parent) {
    // Must run before the lookup: it may clear the map, which would leave an earlier reference to
    // a list dangling.
    poolRoot();
    auto& list = pool().kept[path];
    while (!list.empty()) {
        SceneObject* o = list.back().Get();
        list.pop_back();
        // The instance was destroyed while kept; its handle is already popped, so the next one is
        // tried.
        if (!o) continue;
        place(o, parent);
        o->SetActive(true);
        return o;
    }
    return CreateNewObj(path, parent);
}

void UiPool::Destroy(SceneObject* object) {
    if (!object || object->IsDestroyPending()) return;
    auto* mark = object->GetComponent<PooledObject>();
    if (!mark) {
        SceneObject::Destroy(object);
        return;
    }
    // Runs before the object is deactivated and moved, so OnRelease still finds it under its old
    // parent.
    for (IPoolable* p : object->GetComponentsInChildren<IPoolable>(true)) p->OnRelease();
    object->SetActive(false);
    place(object, poolRoot());
    pool().kept[mark->path].emplace_back(object);
}

void UiPool::DestroyAllChildren(SceneObject* parent) {
    if (!parent) return;
    for (SceneObject* c : parent->Children()) Destroy(c);
}

void UiPool::Clear() {
    for (auto& [path, list] : pool().kept)
        for (auto& h : list)
            if (SceneObject* o = h.Get()) SceneObject::Destroy(o);
    pool().kept.clear();
}

int UiPool::KeptCount(const std::string& path) {
    // Uses find, not [], so that asking about an unknown path adds no empty list.
    auto it = pool().kept.find(path);
    if (it == pool().kept.end()) return 0;
    int n = 0;
    for (auto& h : it->second) n += h ? 1 : 0;
    return n;
}

std::string UiPool::PathOf(const SceneObject* object) {
    auto* mark = object ? object->GetComponent<PooledObject>() : nullptr;
    return mark ? mark->path : "";
}

} // namespace Engine::UI
