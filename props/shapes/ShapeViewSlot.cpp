/*
 * Holds one pen-tool view for a shape. Create destroys the old view, takes a new one from the main
 * pool or else the template, and stores it only after binding it to the owner, so a failure leaves
 * the slot empty.
 */
#include "props/shapes/ShapeViewSlot.h"

#include "core/ObjectPool.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"

namespace Quorvel::Shapes {

void ShapeViewSlot::Create(Data::NData* owner) {
    Destroy();
    ViewVectorGraphics::RegisterTemplate();
    ViewVectorGraphics* view = nullptr;
    if (auto* pool = ObjectPool::Main()) {
        view = pool->CreateNewObj<ViewVectorGraphics>(ViewVectorGraphics::kTemplatePath, nullptr);
    } else if (auto* obj = Engine::Templates::Instantiate(ViewVectorGraphics::kTemplatePath)) {
        view = obj->GetComponent<ViewVectorGraphics>();
    }
    if (!view) {
        Engine::Log::Error(std::string("cannot make the view \"") + ViewVectorGraphics::kTemplatePath + "\" of a shape");
        return;
    }
    view->SetData(owner);
    view_ = view;
}

void ShapeViewSlot::Destroy() {
    if (auto* view = view_.Get())
        if (auto* obj = view->Owner()) Engine::SceneObject::Destroy(obj);
    // Forgetting the view makes a repeated Destroy harmless.
    view_ = nullptr;
}

} // namespace Quorvel::Shapes
