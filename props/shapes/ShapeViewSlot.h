#pragma once
// A view that a shape or mask prop owns (the vector-graphics view of its pen-tool type, the shape
// view of a primitive shape): made from the view's template and bound to the prop, its scene
// object destroyed with it.
#include "core/ObjectPool.h"
#include "engine/log/Log.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "props/shapes/views/ViewVectorGraphics.h"

namespace Quorvel::Data {
class NData;
}

namespace Quorvel::Shapes {

template <class V>
class ViewSlot {
public:
    ViewSlot() = default;
    ViewSlot(const ViewSlot&) = delete;
    ViewSlot& operator=(const ViewSlot&) = delete;
    ~ViewSlot() { Destroy(); }

    // Destroys the view held, then makes a new one bound to `owner`; none when the template is missing.
    void Create(Data::NData* owner) {
        Destroy();
        V::RegisterTemplate();
        V* view = nullptr;
        if (auto* pool = ObjectPool::Main()) {
            view = pool->template CreateNewObj<V>(V::kTemplatePath, nullptr);
        } else if (auto* obj = Engine::Templates::Instantiate(V::kTemplatePath)) {
            view = obj->template GetComponent<V>();
        }
        if (!view) {
            Engine::Log::Error(std::string("cannot make the view \"") + V::kTemplatePath + "\" of a shape");
            return;
        }
        view->SetData(owner);
        view_ = view;
    }
    // Destroys the view's scene object and forgets it.
    void Destroy() {
        if (auto* view = view_.Get())
            if (auto* obj = view->Owner()) Engine::SceneObject::Destroy(obj);
        view_ = nullptr;
    }
    V* Get() const { return view_.Get(); }

private:
    Engine::Handle<V> view_;
};

using ShapeViewSlot = ViewSlot<ViewVectorGraphics>;

} // namespace Quorvel::Shapes
