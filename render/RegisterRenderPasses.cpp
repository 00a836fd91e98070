#include "render/RegisterRenderPasses.h"

#include "render/RenderCommand.h"
#include "render/passes/RCBlend/RCBlend.h"
#include "render/passes/RCEffect/RCEffect.h"
#include "render/passes/RCTexSource/RCTexSource.h"
#include "render/passes/RCTransform/RCTransform.h"
#include "render/passes/RCView/RCView.h"

namespace Quorvel {

void RegisterRenderPasses() {
    using namespace Renderer;
    RenderCommand::Register(ERenderCommand::TexSource, [](auto p) { return std::make_shared<RCTexSource>(p); });
    RenderCommand::Register(ERenderCommand::Transform2D, [](auto p) { return std::make_shared<RCTransform>(p); });
    RenderCommand::Register(ERenderCommand::ViewRender, [](auto p) { return std::make_shared<RCView>(p); });
    RenderCommand::Register(ERenderCommand::Blend, [](auto p) { return std::make_shared<RCBlend>(p); });
    RenderCommand::Register(ERenderCommand::Effect, [](auto p) { return std::make_shared<RCEffect>(p); });
}

} // namespace Quorvel
