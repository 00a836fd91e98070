#include "core/ObjectPool.h"

#include "engine/log/Log.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Templates.h"

#include <algorithm>

namespace Quorvel {

namespace {
Engine::Handle<ObjectPool> gMainObjectPool;
} // namespace

ObjectPool* ObjectPool::Main() { return gMainObjectPool.Get(); }
void ObjectPool::SetMain(ObjectPool* main) { gMainObjectPool = main; }

using Engine::SceneObject;

Engine::SceneObject* ObjectPool::Get(const std::string& templatePath, SceneObject* parent) {
    auto& list = pool_[templatePath];
    std::erase_if(list, [](const auto& h) { return !h; }); // destroyed behind the pool's back
    for (auto& h : list) {
        SceneObject* obj = h.Get();
        if (obj->ActiveSelf()) continue;
        obj->SetActive(true);
        obj->SetParent(parent, true);
        return obj;
    }
    SceneObject* obj = CreateNewObj(templatePath, parent);
    if (obj) list.emplace_back(obj);
    return obj;
}

Engine::SceneObject* ObjectPool::CreateNewObj(const std::string& templatePath, SceneObject* parent) {
    SceneObject* obj = Engine::Templates::Instantiate(templatePath, parent);
    if (!obj) return nullptr;
    obj->SetActive(true);
    obj->SetLocalScale(glm::vec3(1.0f));
    return obj;
}

void ObjectPool::Destroy(SceneObject* obj) {
    if (!obj || obj->IsDestroyed()) return;
    obj->SetActive(false);
    obj->SetParent(Owner(), true);
}

void ObjectPool::DestroyAllChildren(SceneObject* trans) {
    if (!trans) return;
    std::vector<Engine::Handle<SceneObject>> children;
    for (SceneObject* c : trans->Children()) children.emplace_back(c);
    for (auto& c : children)
        if (c) Destroy(c.Get());
}

void ObjectPool::Clear() {
    for (auto& [path, list] : pool_)
        for (auto& h : list)
            if (h) SceneObject::Destroy(h.Get());
    pool_.clear();
}

int ObjectPool::PooledCount(const std::string& templatePath) const {
    auto it = pool_.find(templatePath);
    if (it == pool_.end()) return 0;
    return static_cast<int>(
        std::count_if(it->second.begin(), it->second.end(), [](const auto& h) { return static_cast<bool>(h); }));
}

void ObjectPool::logMissingComponent(const std::string& path) {
    Engine::Log::Error("object template \"" + path + "\" has no component of the requested type");
}

} // namespace Quorvel
