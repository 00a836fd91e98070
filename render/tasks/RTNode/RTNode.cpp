#include "render/tasks/RTNode/RTNode.h"

#include "model/nodes/Data3DSettings.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/draw/Node3DPass.h"
#include "model/nodes/draw/NodeAdjustment.h"
#include "model/nodes/draw/NodeCamera.h"
#include "model/params/NData.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"
#include "render/tasks/RenderTrace.h"

#include <algorithm>

namespace Quorvel::Renderer {

using Engine::RenderTargetIdentifier;

RTNode::RTNode(Logic::Node* node, bool isSub) : node_(node), isSub_(isSub) {}

void RTNode::SizeOf(const RenderTargetIdentifier& id, int& width, int& height) {
    RenderManager::GetRenderSize(width, height);
    auto tex = id.IsName() ? id.Resolve() : id.TextureRef();
    if (tex && tex->Width() > 0 && tex->Height() > 0) {
        width = tex->Width();
        height = tex->Height();
    }
}

void RTNode::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!node_ || !cmd) return;
    if (dynamic_cast<Logic::NodeAdjustment*>(node_)) return;

    std::vector<std::shared_ptr<RenderCommand>> commands;
    auto add = [&](const std::vector<Logic::Node::PropPtr>& props) {
        for (const auto& p : props)
            if (auto rp = std::dynamic_pointer_cast<IRenderProperty>(p)) commands.push_back(RenderCommand::Create(rp->GetCommand(), rp));
    };
    add(node_->GetRenderProperties(true));
    add(node_->GetAdjustmentProperties());

    if (!isSub_) RenderTrace::Begin();
    if (auto* camera = dynamic_cast<Logic::NodeCamera*>(node_)) {
        const float wtime = node_->ToWorldTime(node_->CCurTime, true);
        Logic::Node3DPass::RenderGroup(wtime, *camera, camera->GetProp<Data::Data3DSettings>().get(), true);
    }

    int w = 0, h = 0;
    SizeOf(source, w, h);
    if (commands.size() == 1) {
        if (source == target) {
            RenderManager::GetTempRT("rt_temp", w, h);
            commands[0]->Render(source, "rt_temp");
            RenderCommand::Copy("rt_temp", target);
            RenderManager::ReleaseTempRT("rt_temp");
        } else {
            commands[0]->Render(source, target);
        }
    } else if (commands.size() > 1) {
        RenderManager::GetTempRT("rt_buffer1", w, h);
        RenderManager::GetTempRT("rt_buffer2", w, h);
        RenderTargetIdentifier from = source;
        for (size_t i = 0; i < commands.size(); ++i) {
            RenderTargetIdentifier to = (i % 2 == 0) ? RenderTargetIdentifier("rt_buffer1") : RenderTargetIdentifier("rt_buffer2");
            commands[i]->Render(from, to);
            from = to;
        }
        RenderCommand::Copy(from, target);
        RenderManager::ReleaseTempRT("rt_buffer1");
        RenderManager::ReleaseTempRT("rt_buffer2");
    }
    // Every layer's thumbnail follows its picture (a root without commands too).
    if (node_->UIRT && !Logic::NodeServices::Get().IsExporting()) RenderCommand::Copy(target, node_->UIRT);
    if (!isSub_) RenderTrace::End();
}

} // namespace Quorvel::Renderer
