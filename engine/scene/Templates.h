#pragma once
// Object templates by resource path ("UI/ParamRow"): C++ functions that build a scene object
// tree. Instantiate makes a fresh tree; its behaviours wake together once the whole tree exists.
#include "engine/scene/SceneObject.h"

#include <functional>
#include <string>

namespace Engine {

class Templates {
public:
    // Fills `root` (already named after the last path segment) with components and children.
    using Builder = std::function<void(SceneObject& root)>;

    static void Register(const std::string& path, Builder builder); // replaces an earlier one
    static void Unregister(const std::string& path);
    static bool Has(const std::string& path);

    // A new instance under `parent` (null: a root) at the local origin without rotation (the
    // builder's scale is kept), or null (logged) for an unknown path or a builder that throws.
    static SceneObject* Instantiate(const std::string& path, SceneObject* parent = nullptr);
};

} // namespace Engine
