#pragma once
// Handles from the pool by template name under the tool that owns them, and back.
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiPool.h"
#include "ui/tools/ToolTemplates.h"

#include <string>

namespace Quorvel::UI::ToolPool {

template <class T>
T* Get(const std::string& name, Engine::SceneObject* parent) {
    Engine::SceneObject* o = Engine::UI::UiPool::Get(ToolTemplates::Path(name), parent);
    return o ? o->GetComponent<T>() : nullptr;
}

// Gives the handle back (a null handle is ignored) and clears the caller's pointer.
template <class T>
void Release(T*& handle) {
    if (handle) Engine::UI::UiPool::Destroy(handle->Owner());
    handle = nullptr;
}

template <class List>
void ReleaseAll(List& handles) {
    for (auto*& h : handles) Release(h);
    handles.clear();
}

} // namespace Quorvel::UI::ToolPool
