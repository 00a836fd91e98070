#pragma once
// The scene-object views that props own (the particle and ball views): made from their object
// template through the main object pool (or straight from the template without one), and
// destroyed with their object.
#include "core/ObjectPool.h"
#include "engine/log/Log.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/params/NData.h"

#include <initializer_list>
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

// The view a prop owns: bound anew (the old one destroyed) and destroyed with the prop.
template <class View>
class OwnedView {
public:
    OwnedView() = default;
    OwnedView(const OwnedView&) = delete;
    OwnedView& operator=(const OwnedView&) = delete;
    ~OwnedView() { Destroy(); }
    template <class Prop>
    void Bind(Prop* prop) {
        Destroy();
        handle_ = CreatePropView<View>(View::kTemplatePath, prop);
    }
    void Destroy() { DestroyPropView(handle_); }
    View* Get() const { return handle_.Get(); }

private:
    Engine::Handle<View> handle_;
};

// Calls `fn` when any of `keys` of `prop` changes (set again after a project is read).
template <class Fn>
void WatchKeys(Data::NData& prop, std::initializer_list<const char*> keys, Fn fn) {
    for (const char* key : keys)
        if (auto p = prop.GetParam(key)) p->SetOnValueChanged(Data::MakeValueChanged(fn));
}

} // namespace Quorvel::Models
