// The fetch and draw cycle of a layer: loading steps, per-frame caches, render props, the walks
// that render a subtree and re-composite its ancestors, and Draw, which ends in the output target.
#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "engine/log/Log.h"
#include "model/OpenProject.h"
#include "model/nodes/Data3DSettings.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/draw/DataAdjustment.h"
#include "model/nodes/draw/DataBlend.h"
#include "model/nodes/draw/DataTexSource.h"
#include "model/nodes/draw/DataTimeEffect.h"
#include "model/nodes/draw/Node3DPass.h"
#include "model/nodes/draw/NodeAdjustment.h"
#include "model/nodes/draw/NodeCamera.h"
#include "model/nodes/draw/NodeFill.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/nodes/draw/NodeView.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/AnimParam.h"
#include "model/params/PFloat.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/TempTargets.h"
#include "props/effects/DataEffect.h"
#include "render/IRenderProperty.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"
#include "render/tasks/RTNode/RTNode.h"
#include "render/tasks/LayerBounds/LayerBounds.h"
#include "render/tasks/KeptPictures/KeptPictures.h"
#include "render/tasks/LayerRun/LayerRun.h"
#include "render/tasks/OwedPictures/OwedPictures.h"
#include "render/tasks/RTNodeBlend/RTNodeBlend.h"
#include "render/tasks/RenderTrace.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Logic {

using Renderer::RenderCommand;
using Renderer::RenderManager;
using Renderer::RenderTrace;
using Renderer::RTNode;
using Renderer::RTNodeBlend;

namespace {
bool HiddenForDraw(const Node& n) { return n.Hided || n.HideForSolo; }
} // namespace

// ---------------------------------------------------------------- loading steps (base bodies)

bool Node::IsLoading() { return false; }
void Node::Fetch(float wtime) { TimeInRange(wtime, true); }
bool Node::RefreshNativeTex(float) { return true; }
bool Node::TimeInterpolation(float) { return true; }

void Node::OnFetched(float wtime) {
    if (!TimeInRange(wtime, true)) return;
    for (const auto& p : GetPropList())
        if (p) p->OnFetched(wtime);
}

bool Node::IsAudioLayer() const { return IsKind(this, kNodeMediaAudio); }

// ---------------------------------------------------------------- per-frame caches

void Node::ResetTimeData(float wtime) {
    if (wtime < 0.0f) wtime = std::max(LocalTime + GetTimeLinePos(), 0.0f);
    ResetTimeDataRecursive(wtime, false);
}

void Node::ResetTimeDataCheckInRange(float wtime) {
    if (wtime < 0.0f) wtime = std::max(LocalTime + GetTimeLinePos(), 0.0f);
    ResetTimeDataRecursive(wtime, true);
}

void Node::ResetTimeDataRecursive(float wtime, bool checkInRange) {
    for (const auto& c : Children())
        if (c) c->ResetTimeDataRecursive(wtime, checkInRange);
    _ResetTimeData(wtime, checkInRange);
}

void Node::_ResetTimeData(float wtime, bool checkInRange) {
    CInRange = TimeInRange(wtime, false);
    if (!CInRange && checkInRange) return;
    CTimeLineDuration = GetTimeLineDuration();
    CTimeLinePos = GetTimeLinePos();
    CCurTime = wtime - GetTimeLinePos();
    if (OpenProject::Current().Root) {
        CTotalFrames = OpenProject::Current().Root->GetTotalFrame();
        CTotalDuration = OpenProject::Current().Root->GetTimeLineDuration();
    }
    CTotalSamples = ProjectConfig::Instance().TotalSamples();
    CChannel = Config::AudioChannels;
    if (CAudioVolume) CAudioV = CAudioVolume->Eval(CCurTime);
    if (CAudioVolumeL) CAudioVL = CAudioVolumeL->Eval(CCurTime);
    if (CAudioVolumeR) CAudioVR = CAudioVolumeR->Eval(CCurTime);
    CAudioFilters.reset();
    for (const auto& p : GetPropList()) {
        if (!p) continue;
        if (IsKind(p.get(), "Quorvel.Data.DataAudio")) {
            auto on = [&](const char* key) {
                auto b = std::dynamic_pointer_cast<Data::AnimParam>(p->GetParam(key));
                return !b || b->Eval() > 0.0f;
            };
            if (!on("_left_channel/_enable")) CAudioVL = 0.0f;
            if (!on("_right_channel/_enable")) CAudioVR = 0.0f;
        }
    }
    for (const auto& p : GetPropList()) {
        if (!p || p->Hided || !IsKind(p.get(), "Quorvel.Data.DataAudioFilter")) continue;
        // Their parameters are read again when the media layer publishes its filters
        // (NodeMedia::OnFetched), once per fetched frame.
        if (!CAudioFilters) CAudioFilters.emplace();
        CAudioFilters->push_back(p);
    }
}

// ---------------------------------------------------------------- render props

std::vector<Node::PropPtr> Node::GetRenderProperties(bool includeTransform) {
    std::vector<PropPtr> list;
    for (const auto& p : GetPropList()) {
        if (!p || p->Hided) continue;
        if (!includeTransform && dynamic_cast<Data::DataTransform*>(p.get())) continue;
        if (dynamic_cast<Data::DataBlend*>(p.get())) continue;
        if (!dynamic_cast<Renderer::IRenderProperty*>(p.get())) continue;
        list.push_back(p);
    }
    if (includeTransform) {
        for (size_t i = 0; i < list.size(); ++i) {
            auto* rp = dynamic_cast<Renderer::IRenderProperty*>(list[i].get());
            if (Data::NData::IsSourceRC(static_cast<int>(rp->GetCommand()))) {
                auto source = list[i];
                list.erase(list.begin() + static_cast<long>(i));
                list.insert(list.begin(), source);
                break;
            }
        }
    }
    return list;
}

namespace {
// Whether the adjustment sibling at index i applies to the sibling at index a at world time t.
bool AdjustmentApplies(NodeAdjustment& adj, int i, int a, float t) {
    if (adj.Hided) return false;
    bool applies;
    auto data = adj.GetProp<Data::DataAdjustment>();
    if (data) {
        auto apply = std::dynamic_pointer_cast<Data::AnimParam>(data->GetParam("_apply_to"));
        const float v = apply ? apply->Eval() : 0.0f;
        const int mode = Engine::SaturateToInt<int>(std::trunc(v));
        applies = mode == 0 ? i > a : (mode == 1 ? i == a + 1 : false);
    } else {
        applies = i > a;
    }
    const float pos = adj.GetTimeLinePos();
    return applies && pos <= t && t <= pos + adj.GetTimeLineEnd();
}

template <class F>
void ForEachApplyingAdjustment(Node& node, F&& f) {
    if (!node.Parent) return;
    const auto& siblings = node.Parent->Children();
    int a = -1;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == &node) a = static_cast<int>(i);
    if (a < 0) return;
    const float t = std::max(node.CCurTime + node.GetTimeLinePos(), 0.0f);
    for (size_t i = 0; i < siblings.size(); ++i) {
        auto* adj = dynamic_cast<NodeAdjustment*>(siblings[i].get());
        if (adj && AdjustmentApplies(*adj, static_cast<int>(i), a, t))
            if (!f(*adj)) return;
    }
}
} // namespace

std::vector<Node::PropPtr> Node::GetAdjustmentProperties() {
    std::vector<PropPtr> result;
    ForEachApplyingAdjustment(*this, [&](NodeAdjustment& adj) {
        auto props = adj.GetRenderProperties(false);
        result.insert(result.end(), props.begin(), props.end());
        return true;
    });
    return result;
}

std::shared_ptr<Data::DataBlend> Node::GetAdjustmentBlend() {
    std::shared_ptr<Data::DataBlend> blend;
    ForEachApplyingAdjustment(*this, [&](NodeAdjustment& adj) {
        blend = adj.GetProp<Data::DataBlend>(true);
        return !blend; // the first applying adjustment layer that has one
    });
    return blend;
}

bool Node::UseFullQuad() const {
    for (const auto& p : GetPropList()) {
        auto* e = dynamic_cast<Data::DataEffect*>(p.get());
        if (e && !e->Hided && const_cast<Data::DataEffect*>(e)->AE() && e->AE()->Name == "_PerspectiveTransform")
            return true;
    }
    return false;
}

bool Node::IsClippingMask() const {
    for (const auto& p : GetPropList())
        if (p && IsExactKind(p.get(), "Quorvel.Data.DataClippingMask")) return true;
    return false;
}

// ---------------------------------------------------------------- time effects

std::shared_ptr<Data::DataTimeEffect> Node::FirstTimeEffect() const { return GetProp<Data::DataTimeEffect>(); }

void Node::RetrieveTimeEffects(std::vector<std::shared_ptr<Data::DataTimeEffect>>& list, float wtime) {
    for (const auto& c : Children())
        if (c) c->RetrieveTimeEffects(list, wtime);
    auto effect = FirstTimeEffect();
    if (effect && !Hided && !effect->Hided) {
        auto* layer = effect->Layer();
        if (layer && layer->TimeInRange(wtime, false)) list.push_back(effect);
    }
}

// ---------------------------------------------------------------- walks

void Node::RenderDown(float wtime, bool isSub) { _RenderDown(this, wtime, isSub); }

namespace {
// Whether the walk down draws `c` (its own time effect renders a child's subtree instead).
bool DrawnDown(Node& c, float wtime, bool child) {
    if (c.IsAudioLayer() || !c.TimeInRange(wtime, true)) return false;
    if (dynamic_cast<NodeAdjustment*>(&c) || !c.RT) return false;
    auto effect = child ? c.FirstTimeEffect() : nullptr;
    return !(effect && !effect->Hided);
}

// Draws `n`'s children into its target (cleared first unless `n` may be drawn as one quad).
// A child group composited plainly draws its own picture before all and joins the run into this
// target as one more layer when its turn comes: the run stays open across it, so the target is
// drawn by one draw with no read of itself in between. (A group's subtree reads no sibling's
// target and not this one.) While no one looks at the groups' own pictures, such a group's run
// is parked: its layers are composited in this target's run and its own target is not drawn.
void DrawChildren(Node& n, Node* root, float wtime, bool isSub, bool clear) {
    std::vector<Node*> joining;
    const bool park = RTNode::GroupPicturesUnread();
    for (const auto& c : n.Children()) {
        if (!c || !DrawnDown(*c, wtime, true) || c->Children().empty() || HiddenForDraw(*c) ||
            !RTNode::JoinsParentRun(*c))
            continue;
        DrawChildren(*c, root, wtime, isSub, true);
        RTNode(c.get(), true).Render(c->RT, c->RT);
        if (park && Renderer::LayerRun::Park(*RenderManager::SharedCommandBuffer, c->RT))
            RTNode::OwnTargetsUndrawn = true;
        joining.push_back(c.get());
    }
    // Cleared after those groups: their draws and this clear go into the targets in one go each.
    if (clear) RenderCommand::Clear(n.RT);
    Renderer::LayerBounds::Set(&n, Renderer::LayerBounds::Empty());
    for (const auto& c : n.Children()) {
        if (!c || !DrawnDown(*c, wtime, true)) continue;
        if (std::find(joining.begin(), joining.end(), c.get()) != joining.end()) RTNode::JoinParentRun(*c);
        else c->_RenderDown(root, wtime, isSub);
    }
    for (Node* c : joining) Renderer::LayerRun::DrawParked(*RenderManager::SharedCommandBuffer, c->RT.get());
}
} // namespace

void Node::_RenderDown(Node* root, float wtime, bool isSub) {
    if (!DrawnDown(*this, wtime, false)) return;
    const bool bracket = this == root && !isSub;
    if (bracket) RenderTrace::Begin();
    // A layer drawn as one quad keeps its own target as it is (the editor keeps its picture there):
    // it is cleared only where the children or the general path draw into it.
    const bool oneQuadCandidate = this != root && Children().empty();
    DrawChildren(*this, root, wtime, isSub, !oneQuadCandidate);
    if (this != root) {
        // A layer drawn by the 3D pass still renders its own picture: its quad shows it.
        const bool only3D = Is3DPipeline() && !RenderBoth2Dand3D();
        const bool shown = !only3D && !HiddenForDraw(*this) && Parent && Parent->RT;
        if (!shown || !RTNode(this, true).RenderIntoParent(Parent->RT)) {
            if (oneQuadCandidate) RenderCommand::Clear(RT);
            RTNode(this, true).Render(RT, RT);
            if (shown) RTNodeBlend(this, true).Render(RT, Parent->RT);
        }
    }
    // While playing, the root's picture may go straight into the output (see Draw): its run
    // waits for the output's draw.
    if (bracket && this == OpenProject::Current().Root.get() && RTNode::PicturesUnread() &&
        OpenProject::Current().Output && OpenProject::Current().Output->RT)
        Renderer::LayerRun::Carry(*RenderManager::SharedCommandBuffer, RT);
    if (bracket) RenderTrace::End();
}

namespace {
// Re-composites each ancestor of `from` from its children's targets. A child drawn as one quad
// is drawn so again (RTNode::RenderIntoParent: in the editor only the current layer's own target
// keeps the picture); `oneQuad`, a layer whose own passes have not run, and a child whose own
// target does not hold its picture, are otherwise drawn by their passes and their blend.
void renderUp(Node* from, float wtime, Node* oneQuad) {
    for (Node* n = from; n && n != OpenProject::Current().Root.get() && n->Parent; n = n->Parent) {
        Node* p = n->Parent;
        if (!p->RT) continue;
        RenderTrace::Begin();
        RenderCommand::Clear(p->RT);
        Renderer::LayerBounds::Set(p, Renderer::LayerBounds::Empty());
        for (const auto& c : p->Children()) {
            if (!c || c->IsAudioLayer() || dynamic_cast<NodeAdjustment*>(c.get())) continue;
            if (!c->TimeInRange(wtime, true) || !c->RT || HiddenForDraw(*c)) continue;
            if (c->Is3DPipeline() && !c->RenderBoth2Dand3D()) continue;
            if (RTNode(c.get(), true).RenderIntoParent(p->RT, c.get() == oneQuad)) continue;
            if (c.get() == oneQuad || !Renderer::KeptPictures::OwnHeld(*c)) {
                if (c->Children().empty()) RenderCommand::Clear(c->RT);
                RTNode(c.get(), true).Render(c->RT, c->RT);
            }
            RTNodeBlend(c.get(), true).Render(c->RT, p->RT);
        }
        RenderTrace::End();
        RTNode(p, false).Render(p->RT, p->RT);
    }
}
} // namespace

void Node::RenderUp(float wtime) { renderUp(this, wtime, nullptr); }

// ---------------------------------------------------------------- drawing

void Node::Draw(float wtime, bool setView) {
    if (!RenderManager::SharedCommandBuffer || !OpenProject::Current().Root) return;
    Engine::TempTargets::NextFrame(); // the temporary targets of the last frame stay pooled for this one
    if (wtime < 0.0f) wtime = std::max(LocalTime + GetTimeLinePos(), 0.0f);
    // Layers drawn straight into their parents left their own targets behind: a layer's redraw
    // composites its siblings' targets, so the whole tree is drawn instead.
    if (RTNode::PicturesStale && this != OpenProject::Current().Root.get() && RTNode::RefreshThumbnails()) {
        OpenProject::Current().Root->Draw(wtime, setView);
        return;
    }
    // So did played frames that left groups' and the root's own targets undrawn: drawn once more
    // with them.
    if (RTNode::OwnTargetsUndrawn && this != OpenProject::Current().Root.get() && !RTNode::DrawingOwnTargets) {
        RTNode::OwnTargetsUndrawn = false;
        RTNode::DrawingOwnTargets = true;
        OpenProject::Current().Root->Draw(wtime, setView);
        RTNode::DrawingOwnTargets = false;
        return;
    }
    OpenProject::Current().Root->ResetTimeData(wtime);
    if (IsAudioLayer() || !TimeInRange(wtime, true)) return;

    std::vector<std::shared_ptr<Data::DataTimeEffect>> effects;
    OpenProject::Current().Root->RetrieveTimeEffects(effects, wtime);
    RTNode::BeginWalk(*Quorvel::OpenProject::Current().Root);
    // Time effects and texture pickers read the own targets of layers this draw does not draw:
    // with some left without their pictures, the whole tree is drawn.
    if (this != OpenProject::Current().Root.get() && (!effects.empty() || !RTNode::OneQuadAllowed()) &&
        Renderer::KeptPictures::AnyOwnLeft()) {
        OpenProject::Current().Root->Draw(wtime, setView);
        return;
    }
    const bool group = IsGroup();
    // A shown layer without children is drawn with its parent's composite, as one quad where it
    // can be; 3D layers and hidden ones draw their pictures here (a 3D quad shows them).
    const bool withParent = effects.empty() && !group && Children().empty() &&
                            this != OpenProject::Current().Root.get() && RT && Parent && Parent->RT &&
                            !HiddenForDraw(*this) && !(Is3DPipeline() && !RenderBoth2Dand3D()) &&
                            !dynamic_cast<NodeAdjustment*>(this);
    // The pictures earlier edits left owed are drawn before anything reads them; a layer's own
    // redraw with its parent does not read its own.
    Renderer::OwedPictures::PayTargets(withParent ? this : nullptr);
    // Layer bounds are tracked by the plain walks; time effects draw their subtrees their own way.
    Renderer::LayerBounds::Reset(effects.empty());
    if (effects.empty()) {
        if (group) _RenderDown(this, wtime, false);
        if (RT && !withParent) RTNode(this, false).Render(RT, RT);
        renderUp(this, wtime, withParent ? this : nullptr);
    } else {
        if (group) _RenderDown(this, wtime, false);
        bool ran = false;
        for (const auto& e : effects) {
            auto* node = e->Layer();
            if (!node || !node->TimeInRange(wtime, false)) continue;
            e->RenderDown(node, wtime, e.get());
            ran = true;
        }
        if (!FirstTimeEffect() && RT) RTNode(this, false).Render(RT, RT);
        std::stable_sort(effects.begin(), effects.end(),
                         [](const auto& a, const auto& b) { return a->Layer()->GetDeep() > b->Layer()->GetDeep(); });
        std::vector<Node*> done;
        for (const auto& e : effects) {
            auto* node = e->Layer();
            if (!node || !node->TimeInRange(wtime, false) || !node->Parent) continue;
            if (std::find(done.begin(), done.end(), node->Parent) != done.end()) continue;
            done.push_back(node->Parent);
            e->RenderUp(node, wtime);
            ran = true;
        }
        if (ran && std::find(done.begin(), done.end(), OpenProject::Current().Root.get()) == done.end()) {
            OpenProject::Current().Root->ResetTimeData(wtime);
            if (auto* first = dynamic_cast<Node*>(effects.front()->Node); first && first->Parent)
                first->Parent->RenderUp(wtime);
        }
    }

    Node3DPass::RenderGroup(wtime, *OpenProject::Current().Root,
                            OpenProject::Current().Root->GetProp<Data::Data3DSettings>().get(), false);
    Node3DPass::RenderGizmos(*OpenProject::Current().Root,
                             OpenProject::Current().Root->GetProp<Data::Data3DSettings>().get());

    Renderer::LayerBounds::Reset(false);
    if (this == Quorvel::OpenProject::Current().Root.get() && RTNode::RefreshThumbnails())
        RTNode::PicturesStale = false;
    if (this == Quorvel::OpenProject::Current().Root.get() && !RTNode::GroupPicturesUnread())
        RTNode::OwnTargetsUndrawn = false;

    // The output shows the root over opaque black; while exporting nobody looks at it (the
    // exporter reads the root's picture and blackens the output once when it starts).
    RenderTrace::Begin();
    auto& output = OpenProject::Current().Output;
    if (output && output->RT && !NodeServices::Get().IsExporting()) {
        auto cmd = RenderManager::SharedCommandBuffer;
        cmd->SetRenderTarget(output->RT);
        cmd->ClearRenderTarget(false, true, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
        if (OpenProject::Current().Root->RT) {
            // An edit's redraw of one layer leaves the project's thumbnail to be copied when the
            // edits pause.
            auto& root = *OpenProject::Current().Root;
            if (root.UIRT && RTNode::RefreshThumbnails()) {
                if (this != &root) {
                    Renderer::OwedPictures::Owe(root, Renderer::OwedPictures::kCopy);
                } else {
                    RenderCommand::Copy(root.RT, root.UIRT);
                    Renderer::RTNode::ThumbnailDrawn();
                    Renderer::OwedPictures::Drawn(root);
                }
            }
            glm::mat4 trans(1.0f);
            glm::vec2 ratio(1.0f);
            if (auto t = output->Transform()) {
                ratio = t->GetViewportFixRatio(true);
                trans = t->GetTransMat(ratio, -1.0f, false, nullptr);
            }
            // Unmoved and of the output's size (the view neither zoomed nor panned): each pixel
            // reads its own texel, not a filtered sample.
            const bool pixelForPixel = trans == glm::mat4(1.0f) && root.RT->Width() == output->RT->Width() &&
                                       root.RT->Height() == output->RT->Height();
            // While playing the run that makes the root's whole picture (carried from the walk)
            // puts it over the black itself, as the blit would: the root's own target is not drawn.
            const bool drawn = pixelForPixel && RTNode::PicturesUnread() &&
                               Renderer::LayerRun::DrawOver(*cmd, root.RT, output->RT);
            if (drawn) RTNode::OwnTargetsUndrawn = true;
            cmd->SetGlobalMatrix("_trans_mat", trans);
            cmd->SetGlobalVector("_viewport_ratio", glm::vec4(ratio, 0.0f, 0.0f));
            cmd->SetGlobalTexture("_g_SrcTex", OpenProject::Current().Root->RT);
            cmd->SetGlobalFloat("_blend_alpha", 1.0f);
            Engine::Material blend(*RenderManager::GetMat("_blend_trans"));
            if (pixelForPixel) blend.EnableKeyword("_PIXEL_FOR_PIXEL");
            if (!drawn) cmd->Blit(root.RT, output->RT, &blend, -1);
        }
    }
    RenderTrace::End();
    if (setView && NodeServices::Get().ShowOutput) NodeServices::Get().ShowOutput();
}

} // namespace Quorvel::Logic
