#pragma once
// Reuses UI template instances. Get takes a hidden instance of the template at `path` (or makes
// one through Templates::Instantiate) and puts it under `parent`, active. Destroy hides an
// instance that came from the pool and keeps it for the next Get (after telling its IPoolable
// components through OnRelease); other objects are destroyed. Clear destroys every kept instance.
#include "engine/scene/SceneObject.h"

#include <string>

namespace Engine::UI {

struct IPoolable {
    virtual ~IPoolable() = default;
    virtual void OnRelease() = 0; // back in the pool: drop listeners and per-use state
};

class UiPool {
public:
    static SceneObject* Get(const std::string& path, SceneObject* parent);
    // Always a new instance (never a kept one), tracked for Destroy like Get's.
    static SceneObject* CreateNewObj(const std::string& path, SceneObject* parent);
    static void Destroy(SceneObject* object);
    static void DestroyAllChildren(SceneObject* parent);
    static void Clear();
    static int KeptCount(const std::string& path);
    // The template path an instance came from ("" for other objects).
    static std::string PathOf(const SceneObject* object);
};

} // namespace Engine::UI
