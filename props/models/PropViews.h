#pragma once
// The scene-object views that props own (the particle and ball views): made from their object
// template through the main object pool (or straight from the template without one), and
// destroyed with their object.
#include "core/ObjectPool.h"
#include "engine/log/Log.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"

#include <string>

namespace Quorvel::Models {

// A new view of template `path` bound to `prop` (its `data`), or none, logged.
template <class View, class Prop>
View* CreatePropView(const char* path, Prop* prop) {
    View::RegisterTemplate();
    View* view = nullptr;
    if (auto* pool = ObjectPool::Main()) view = pool->CreateNewObj<View>(path, nullptr);
    else if (auto* obj = Engine::Templates::Instantiate(path)) view = obj->GetComponent<View>();
    if (!view) {
        Engine::Log::Error(std::string("cannot make the view \"") + path + "\" of a prop");
        return nullptr;
    }
    view->data = prop;
    view->Init();
    return view;
}

template <class View>
void DestroyPropView(Engine::Handle<View>& handle) {
    if (auto* view = handle.Get()) {
        view->data = nullptr;
        if (auto* obj = view->Owner()) Engine::SceneObject::Destroy(obj);
    }
    handle = nullptr;
}

} // namespace Quorvel::Models
