/*
 * Lets the layer's view renderer draw from source into target, falling back to a plain copy when
 * that renderer can't be reached.
 */
#include "render/passes/RCView/RCView.h"

#include "engine/log/Log.h"
#include "model/nodes/draw/NodeView.h"
#include "model/params/NData.h"
#include "render/RenderManager.h"

namespace Quorvel::Renderer {

void RCView::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto* data = dynamic_cast<Data::NData*>(Prop().get());
    if (!cmd || !data) return;
    auto* layer = data->Layer();
    auto* view = dynamic_cast<Logic::NodeView*>(layer);
    // A missing layer, a layer that is no NodeView and a view without a renderer all end as null
    // here, so they share the copy below.
    Logic::IViewRenderer* renderer = view ? view->GetRenderer() : nullptr;
    if (!renderer) {
        Engine::Log::Warning(
            std::string("view render not loaded yet, may be the asset bundle is not instantiated yet:") +
            (layer ? layer->Path() : std::string()));
        Copy(source, target);
        return;
    }
    Prop()->SetShader(source, *cmd);
    renderer->Render2D(source, target);
}

} // namespace Quorvel::Renderer
