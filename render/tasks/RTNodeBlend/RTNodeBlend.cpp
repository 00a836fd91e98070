#include "render/tasks/RTNodeBlend/RTNodeBlend.h"

#include "model/params/ParamRead.h"

#include "engine/base/Numbers.h"
#include "engine/log/Log.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/draw/DataBlend.h"
#include "model/params/AnimParam.h"
#include "model/params/NData.h"
#include "props/effects/AEStyles.h"
#include "props/effects/DataEffect.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"
#include "render/passes/RCBlend/RCBlend.h"
#include "render/tasks/RTNode/RTNode.h"
#include "render/tasks/RenderTrace.h"

namespace Quorvel::Renderer {

using Engine::RenderTargetIdentifier;

namespace {
// The layer's enabled clipping-mask prop, or none (the bottom child is never clipped).
std::shared_ptr<Data::NData> ClippingProp(const Logic::Node& node) {
    if (!node.IsClippingMask() || node.Index() <= 0) return nullptr;
    for (const auto& p : node.GetPropList())
        if (p && Logic::IsExactKind(p.get(), "Quorvel.Data.DataClippingMask") &&
            Data::FloatOf(*p, "_clipping_enabled", 0.0f) > 0.0f)
            return p;
    return nullptr;
}

} // namespace

RTNodeBlend::RTNodeBlend(Logic::Node* node, bool isSub) : node_(node), isSub_(isSub) {}

bool RTNodeBlend::PlainComposite(const Logic::Node& node) {
    return !ClippingProp(node) && !AE::AEStyles::GlassProp(node.GetPropList());
}

std::shared_ptr<Data::DataBlend> RTNodeBlend::BlendOf(Logic::Node& node) {
    std::shared_ptr<Data::DataBlend> blend = node.GetProp<Data::DataBlend>(true);
    if (!blend) blend = node.GetAdjustmentBlend();
    return blend && !blend->Hided ? blend : nullptr;
}

void RTNodeBlend::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!node_ || !cmd) return;
    if (!isSub_) RenderTrace::Begin();
    if (auto clip = ClippingProp(*node_)) {
        auto channel = std::dynamic_pointer_cast<Data::AnimParam>(clip->GetParam("_clipping_channel"));
        cmd->SetGlobalInt("_clipping_channel", channel ? Engine::SaturateToInt<int>(std::trunc(channel->Eval())) : 0);
        cmd->SetGlobalInt("_clipping_invert",
                          Engine::SaturateToInt<int>(std::trunc(Data::FloatOf(*clip, "_clipping_invert", 0.0f))));
        RenderCommand::ClippingMask(source, target);
    }
    // The glass style stands in for the plain blend; a blend-mode composite still follows.
    auto* glass = AE::AEStyles::GlassProp(node_->GetPropList());
    if (glass) AE::AEStyles::RenderGlass(*glass, *cmd, source, target);

    // Drawn only where the layer's picture can show: elsewhere every mode keeps the parent's pixel.
    const bool own = node_->RT && source == RenderTargetIdentifier(node_->RT);
    const bool intoParent = node_->Parent && node_->Parent->RT && target == RenderTargetIdentifier(node_->Parent->RT);
    const LayerBounds::Area area = own ? LayerBounds::Get(node_) : std::nullopt;
    if (auto blend = BlendOf(*node_)) {
        RCBlend::Composite(*blend, source, target, area);
    } else if (!glass && own && intoParent && RTNode::ComposesPlainly(*node_)) {
        // The plain blend pass's pixels, as one more layer of the parent's run: consecutive
        // layers share one draw, and a clean parent is not read.
        RTNode::JoinParentRun(*node_);
        if (!isSub_) RenderTrace::End();
        return;
    } else if (!glass) {
        RenderCommand::Blend(source, target, area);
    }
    if (intoParent) LayerBounds::Add(node_->Parent, area);
    if (!isSub_) RenderTrace::End();
}

} // namespace Quorvel::Renderer
