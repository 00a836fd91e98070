#pragma once
// Pooled scene objects by template path: rows, menu items and handles are handed out again
// once returned instead of being built anew. Returned instances wait, inactive, under the
// pool's own object.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"

#include <map>
#include <string>
#include <vector>

namespace Quorvel {

class ObjectPool : public Engine::Behaviour {
public:
    // The main scene's pool: set by the application object, null without one.
    static ObjectPool* Main();
    static void SetMain(ObjectPool* pool);

    // An inactive pooled instance of the template (the first in creation order), else a new one;
    // active, under `parent`. Null when the template does not exist.
    Engine::SceneObject* Get(const std::string& templatePath, Engine::SceneObject* parent);
    template <typename T>
    T* Get(const std::string& templatePath, Engine::SceneObject* parent) {
        Engine::SceneObject* obj = Get(templatePath, parent);
        return obj ? componentOf<T>(obj, templatePath) : nullptr;
    }

    // A new instance that the pool does not keep: under `parent` at the local origin, without
    // rotation, active, at scale 1.
    Engine::SceneObject* CreateNewObj(const std::string& templatePath, Engine::SceneObject* parent);
    template <typename T>
    T* CreateNewObj(const std::string& templatePath, Engine::SceneObject* parent) {
        Engine::SceneObject* obj = CreateNewObj(templatePath, parent);
        return obj ? componentOf<T>(obj, templatePath) : nullptr;
    }

    // Parks the object, inactive, under the pool's object (keeping its world position).
    void Destroy(Engine::SceneObject* obj);
    // Returns every direct child of `trans` to the pool.
    void DestroyAllChildren(Engine::SceneObject* trans);
    // Destroys every pooled instance, those in use too, and empties the pool.
    void Clear();

    // Instances made so far for a template, in creation order (destroyed ones left out).
    int PooledCount(const std::string& templatePath) const;

private:
    template <typename T>
    static T* componentOf(Engine::SceneObject* obj, const std::string& path) {
        T* c = obj->GetComponent<T>();
        if (!c) logMissingComponent(path);
        return c;
    }
    static void logMissingComponent(const std::string& path);

    std::map<std::string, std::vector<Engine::Handle<Engine::SceneObject>>> pool_;
};

} // namespace Quorvel
