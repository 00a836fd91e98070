/*
 * Places a layer's picture by its 2D transform, either into a target of its own (Render) or
 * straight into the parent (RenderIntoParent). Both lead to Record, which collects the transform's
 * globals once and uses that list to test the placement, bind the values and choose keywords.
 * Drawing into the parent needs a plain placement; there JoinRun first offers the quad to
 * LayerRun, and Record blits it only when that is refused. The result tells whether the picture
 * was recorded, and outputArea_ is left with the placed bounds when they are known.
 */
#include "render/passes/RCTransform/RCTransform.h"

#include "model/nodes/DataRepeTile.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/draw/DataBlend.h"
#include "model/nodes/draw/DataTexSource.h"
#include "render/RenderManager.h"
#include "render/passes/RCBlend/RCBlend.h"
#include "render/passes/RCTexSource/RCTexSource.h"
#include "render/tasks/ColourPictures/ColourPictures.h"
#include "render/tasks/LayerRun/LayerRun.h"
#include "render/tasks/RTNode/RTNode.h"

#include <cmath>

namespace Quorvel::Renderer {

bool RCTransform::UseNewTrans = false;

namespace {
// Globals are bound in list order, so the last entry of a name is the one the shader sees. The
// kind is checked only on that entry: a matrix followed by a float of the same name gives null,
// not the earlier matrix.
const Data::DataTransform::Global* FindGlobal(const std::vector<Data::DataTransform::Global>& globals, const char* name,
                                              Data::DataTransform::Global::Kind kind) {
    const Data::DataTransform::Global* found = nullptr; // the last binding wins
    for (const auto& g : globals)
        if (g.name == name) found = &g;
    return found && found->kind == kind ? found : nullptr;
}

// Where a plain placement lands in `target`, from the globals the transform binds.
LayerBounds::Area PlainArea(const std::vector<Data::DataTransform::Global>& globals,
                            const RenderTargetIdentifier& target) {
    using Kind = Data::DataTransform::Global::Kind;
    const auto* mat4 = FindGlobal(globals, "_trans_mat", Kind::Matrix);
    const auto* ratio = FindGlobal(globals, "_viewport_ratio", Kind::Vector);
    int w = 0, h = 0;
    RTNode::SizeOf(target, w, h);
    // Without both globals the bounds are unknown, and no area is returned.
    if (!mat4 || !ratio) return std::nullopt;
    return LayerBounds::PlacedArea(mat4->m, glm::vec2(ratio->v), w, h);
}

// The layer's texture-source prop (the first render prop of a media layer), or none.
std::shared_ptr<Data::DataTexSource> TexSourceOf(Logic::Node& node) {
    for (const auto& p : node.GetRenderProperties(true))
        if (auto ts = std::dynamic_pointer_cast<Data::DataTexSource>(p)) return ts;
    return nullptr;
}
} // namespace

// Both RCTexSource::Render and Record ask this, and the answer must be the same for both: the
// first skips the layer when it is true, and the second then draws the media. A different answer
// would leave the layer undrawn or drawn twice.
bool RCTransform::DrawsLayerDirectly(const Logic::Node* node) {
    if (!node) return false;
    if (!Logic::IsKind(node, Logic::kNodeMediaVideo) && !Logic::IsKind(node, Logic::kNodeMediaImage)) return false;
    const auto& props = node->GetPropList();
    // The transform must be the first prop, since a prop ahead of it would have to work on a
    // picture that the direct draw never makes.
    if (props.empty() || !dynamic_cast<Data::DataTransform*>(props.front().get())) return false;
    auto t = node->Transform();
    if (node->Is3DPipeline()) return false;
    const glm::vec3 crop = t->CropRange();
    // Only an uncropped layer qualifies, within 0.01: x 0, y 1, z 0 passes, while x 0.1, y 1 spans
    // 0.9 and fails.
    if (std::fabs((crop.y - crop.x) - 1.0f) > 0.01f || std::fabs(crop.z) > 0.01f || std::fabs(crop.x) > 0.01f)
        return false;
    for (const auto& p : props) {
        if (!p) continue;
        // One prop of these kinds is enough to send the layer through the separate source pass.
        if (Logic::IsKind(p.get(), "Quorvel.Data.DataMesh") || Logic::IsKind(p.get(), "Quorvel.Data.DataFaceDIY") ||
            Logic::IsKind(p.get(), "Quorvel.Data.DataAISAM2") || dynamic_cast<Data::DataRepeTile*>(p.get()))
            return false;
    }
    return true;
}

// A null node counts as copy-only, so Record and PlacesPlainly can use the node without another
// null check once this has returned false.
bool RCTransform::CopiesOnly(const Logic::Node* node) {
    // A layer placed in 3D only keeps its picture flat: the 3D quad places it (a layer shown
    // "2D first, then 3D" is placed in 2D as well).
    return !node || node->IsGroup() || (node->Is3DPipeline() && !node->Render2DIn3D());
}

std::vector<Data::DataTransform::Global> RCTransform::Globals() const {
    auto* transform = dynamic_cast<Data::DataTransform*>(Prop().get());
    return transform ? transform->CollectShaderGlobals() : std::vector<Data::DataTransform::Global>{};
}

void RCTransform::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    Record(source, target, false, nullptr, false);
}

bool RCTransform::RenderIntoParent(const RenderTargetIdentifier& source, const RenderTargetIdentifier& parent,
                                   Data::DataBlend* blend, bool opaque) {
    return Record(source, parent, true, blend, opaque);
}

// Runs SelectVariant on an empty material and sees whether it enabled anything. A keyword added
// there therefore ends plainness by itself, without a second list to maintain. Direct media is
// passed as false because it changes where the picture is read from, not where it lands.
bool RCTransform::Plain(const std::vector<Data::DataTransform::Global>& globals, const Logic::Node& node) {
    if (node.GetProp<Data::DataRepeTile>()) return false;
    Engine::Material probe(nullptr);
    SelectVariant(probe, globals, false);
    return probe.Keywords().empty();
}

// Gives the test Record will make, ahead of recording. It collects the globals afresh, so the
// answer holds for the transform's values at the time of the call.
bool RCTransform::PlacesPlainly(const Logic::Node* node) {
    if (CopiesOnly(node)) return false;
    auto t = node->Transform();
    return t && Plain(t->CollectShaderGlobals(), *node);
}

bool RCTransform::Record(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target, bool intoParent,
                         Data::DataBlend* blend, bool opaque) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto* transform = dynamic_cast<Data::DataTransform*>(Prop().get());
    // Reset before the first return, so a call that draws nothing does not leave the area of the
    // previous one.
    outputArea_.reset();
    if (!cmd || !transform) return false;
    Logic::Node* node = transform->Layer();
    if (CopiesOnly(node)) {
        // A copy is not a composite over what the parent holds, so the caller is told that nothing
        // was drawn.
        if (intoParent) return false;
        Copy(source, target);
        return true;
    }
    // What SetShader binds, bound here once: the same values pick the program variant.
    const auto globals = transform->CollectShaderGlobals();
    const bool plain = Plain(globals, *node);
    // Blur, tiling and wraps can paint outside the placed quad, so they need a target of their
    // own. No draw has been recorded yet, so the caller can still take another way.
    if (intoParent && !plain) return false;
    if (intoParent && JoinRun(source, target, globals, *node, blend, opaque)) return true;
    // A directly drawn media layer binds its media globals first: the transform's own
    // "_viewport_ratio" (with scale) must win.
    RenderTargetIdentifier from = source;
    int direct = 0;
    // Set to no mask for each layer, or the values of the layer drawn before would still apply.
    RCTexSource::SetMaskGlobals(*cmd);
    // Declared outside the block below so that the mask is released after the blits, when Record
    // returns.
    RCTexSource::ScopedTemp cameraMask;
    if (DrawsLayerDirectly(node)) {
        cameraMask.name = RCTexSource::BindCameraTrackerMask(*node, source, *cmd);
        if (auto ts = TexSourceOf(*node)) {
            ts->SetShader(source, *cmd);
            // Only a picture that is really there switches to direct drawing; otherwise the source
            // passed in is drawn and "_direct_media" stays 0.
            if (auto pic = ts->Picture()) {
                from = pic;
                direct = 1;
            }
        }
    }
    for (const auto& g : globals) Data::DataTransform::BindGlobal(*cmd, g);
    std::shared_ptr<Engine::Material> mat = UseNewTrans ? RenderManager::GetMat("transform2d_new")
                                                        : transform->GetMaterial();
    // The tile material replaces either choice above. A layer with this prop is not plain, so this
    // is reached only when drawing into its own target.
    if (auto tile = node->GetProp<Data::DataRepeTile>()) {
        mat = RenderManager::GetMat("transform2d_repe_tile");
        tile->SetShader();
    }
    cmd->SetGlobalInt("_direct_media", direct);
    if (!mat) return false;
    // A copy again, because the material from GetMat is shared by all layers and the keywords
    // below belong to this draw.
    Engine::Material variant(*mat);
    SelectVariant(variant, globals, direct == 1);
    // Needs direct drawing as well: a mask may have been bound for a layer whose media had no
    // picture.
    if (direct == 1 && !cameraMask.name.empty()) variant.EnableKeyword(RCTexSource::kCameraTrackerMask);
    // Without repeats, wraps or blur the picture lands inside its placed quad only.
    if (plain) outputArea_ = PlainArea(globals, target);
    if (!intoParent) {
        cmd->Blit(from, target, &variant, -1);
        return true;
    }
    // One quad into the parent: the transform pass and the blend pass in one draw over the
    // picture's bounds.
    variant.EnableKeyword("_INTO_PARENT");
    if (blend) {
        blend->SetShader(source, *cmd);
        RCBlend::SelectMode(variant, *blend);
    } else {
        variant.EnableKeyword("_OVER");
        // Full opacity keeps an opaque picture opaque: no read of the parent, so no barrier.
        float alpha = 0.0f;
        // Stays 0 when the global is missing, so an unknown opacity does not count as full. An
        // opaque picture at 1.0 gets "_OPAQUE_OVER"; at 0.99 it keeps "_OVER" alone.
        for (const auto& g : globals)
            if (g.name == "_trans_alpha") alpha = g.f;
        if (opaque && alpha >= 1.0f) variant.EnableKeyword("_OPAQUE_OVER");
    }
    // A parent that holds its clear alone is transparent black: the draw need not read it.
    if (LayerBounds::Clean(node->Parent)) variant.EnableKeyword("_CLEAN_PARENT");
    else cmd->SetGlobalTexture("_dst", target);
    cmd->Blit(from, target, &variant, -1, 0, 0, outputArea_);
    return true;
}

// Hands the quad to LayerRun instead of blitting it here. Each refusal comes before the shared
// buffer or outputArea_ is touched, so Record can go on with its own draw as if this had not been
// tried.
bool RCTransform::JoinRun(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target,
                          const std::vector<Data::DataTransform::Global>& globals, const Logic::Node& node,
                          Data::DataBlend* blend, bool opaque) {
    using Kind = Data::DataTransform::Global::Kind;
    auto cmd = RenderManager::SharedCommandBuffer;
    // Null unless the target refers to an actual render texture, in which case the quad is
    // refused.
    auto parent = std::dynamic_pointer_cast<Engine::RenderTexture>(target.TextureRef());
    auto* transform = dynamic_cast<Data::DataTransform*>(Prop().get());
    // A kept picture (a temporary is gone once its quad is recorded) through the plain program.
    if (!cmd || !parent || !transform || !source.TextureRef() || UseNewTrans || DrawsLayerDirectly(&node) ||
        transform->GetMaterial() != RenderManager::GetMat("transform2d"))
        return false;
    const auto* mat4 = FindGlobal(globals, "_trans_mat", Kind::Matrix);
    const auto* ratio = FindGlobal(globals, "_viewport_ratio", Kind::Vector);
    const auto* alpha = FindGlobal(globals, "_trans_alpha", Kind::Float);
    // All three values go into the layer entry, so a missing one, or one of the wrong kind,
    // refuses the quad.
    if (!mat4 || !ratio || !alpha) return false;
    LayerRun::Layer layer;
    layer.picture = source.TextureRef();
    layer.colour = ColourPictures::ColourOf(layer.picture.get());
    layer.transMat = mat4->m;
    layer.ratio = ratio->v;
    layer.alpha = alpha->f;
    // A blend mode without a program variant cannot be expressed as a mode number, so Record draws
    // it through the blend prop instead.
    if (blend && !RCBlend::ModeAndOpacity(*blend, layer.mode, layer.opacity)) return false;
    // The same rule as "_OPAQUE_OVER" in Record: an opaque picture at alpha 1 is kOpaqueOver, at
    // 0.5 it is kOver. The two places must change together, or a layer would look different
    // depending on the way it is drawn.
    if (!blend) layer.mode = opaque && alpha->f >= 1.0f ? LayerRun::kOpaqueOver : LayerRun::kOver;
    outputArea_ = PlainArea(globals, target);
    layer.area = outputArea_;
    LayerRun::Join(*cmd, parent, std::move(layer), LayerBounds::Clean(node.Parent));
    return true;
}

// Keywords are only added, never removed, so the material passed in should be a copy made for this
// draw or an empty probe.
void RCTransform::SelectVariant(Engine::Material& mat, const std::vector<Data::DataTransform::Global>& globals,
                                bool direct) {
    // A missing global reads as 0, which enables none of the keywords below.
    auto intOf = [&](const char* name) {
        for (const auto& g : globals)
            if (g.name == name) return g.i;
        return 0;
    };
    if (intOf("_enable_motion_blur") == 1) mat.EnableKeyword("_MOTION_BLUR");
    if (intOf("_enable_motion_tile") == 1) mat.EnableKeyword("_MOTION_TILE");
    if (intOf("_do_motion_warp") == 1) mat.EnableKeyword("_MOTION_WARP");
    // Only 1 and 2 add a keyword; with 0 the placement can still be plain.
    const int wrap = intOf("_texture_wrap_mode");
    if (wrap == 1) mat.EnableKeyword("_WRAP_CLAMP");
    if (wrap == 2) mat.EnableKeyword("_WRAP_MIRROR");
    if (direct) mat.EnableKeyword("_DIRECT_MEDIA");
}

} // namespace Quorvel::Renderer
