#pragma once
// Lookups inside built UI trees: components by child path ("Header/Title"), buttons bound to
// handlers by path, so template code and panels name their parts instead of holding pointers.
#include "engine/scene/SceneObject.h"

#include <functional>
#include <string>

namespace Engine::UI {

// The T on `root`'s descendant at `path` ("" is root itself), or null (logged when `required`).
template <typename T>
T* FindComponent(SceneObject* root, const std::string& path, bool required = true);
void LogMissingPart(const SceneObject* root, const std::string& path, const char* what);

// Adds `handler` to the click of the Button at `path` under `root`; false when there is none.
bool BindButton(SceneObject* root, const std::string& path, std::function<void()> handler);

template <typename T>
T* FindComponent(SceneObject* root, const std::string& path, bool required) {
    SceneObject* o = !root ? nullptr : path.empty() ? root : root->FindChild(path);
    T* t = o ? o->GetComponent<T>() : nullptr;
    if (!t && required) LogMissingPart(root, path, typeid(T).name());
    return t;
}

} // namespace Engine::UI
