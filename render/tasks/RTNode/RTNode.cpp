#include "render/tasks/RTNode/RTNode.h"

#include "model/OpenProject.h"
#include "model/nodes/Data3DSettings.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/draw/DataTexSource.h"
#include "model/nodes/draw/Node3DPass.h"
#include "model/nodes/draw/NodeAdjustment.h"
#include "model/nodes/draw/NodeCamera.h"
#include "model/params/NData.h"
#include "model/params/PEnum.h"
#include "model/playback/Playback.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"
#include "render/passes/RCBlend/RCBlend.h"
#include "render/passes/RCEffect/RCEffect.h"
#include "render/passes/RCTexSource/RCTexSource.h"
#include "render/passes/RCTransform/RCTransform.h"
#include "render/passes/RCView/RCView.h"
#include "render/tasks/ColourPictures/ColourPictures.h"
#include "render/tasks/LayerBounds/LayerBounds.h"
#include "render/tasks/LayerRun/LayerRun.h"
#include "render/tasks/OwedPictures/OwedPictures.h"
#include "render/tasks/KeptPasses/KeptPasses.h"
#include "render/tasks/KeptPictures/KeptPictures.h"
#include "render/tasks/RTNodeBlend/RTNodeBlend.h"
#include "render/tasks/RenderTrace.h"

#include <algorithm>
#include <atomic>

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

std::vector<std::shared_ptr<RenderCommand>> RTNode::Commands() const {
    std::vector<std::shared_ptr<RenderCommand>> commands;
    const bool transformCopies = RCTransform::CopiesOnly(node_);
    auto add = [&](const std::vector<Logic::Node::PropPtr>& props) {
        for (const auto& p : props) {
            auto rp = std::dynamic_pointer_cast<IRenderProperty>(p);
            if (!rp) continue;
            // A transform pass that only copies leaves the picture as it is: no pass at all.
            if (rp->GetCommand() == ERenderCommand::Transform2D && transformCopies) continue;
            auto command = RenderCommand::Create(rp->GetCommand(), rp);
            if (command->CopiesThrough()) continue;
            commands.push_back(std::move(command));
        }
    };
    add(node_->GetRenderProperties(true));
    add(node_->GetAdjustmentProperties());
    return commands;
}

bool RTNode::PicturesStale = false;
bool RTNode::oneQuadAllowed_ = false;

void RTNode::BeginWalk(Logic::Node& root) {
    // A texture picker samples another layer's own target: with one in the tree every layer
    // keeps its picture.
    std::vector<std::shared_ptr<Logic::Node>> all;
    root.GetAllChildren(all);
    ColourPictures::Trim();
    oneQuadAllowed_ = true;
    for (const auto& n : all) {
        for (const auto& prop : n ? n->GetPropList() : std::vector<Logic::Node::PropPtr>{}) {
            if (!prop) continue;
            for (const auto& param : prop->GetAllParams()) {
                auto* e = dynamic_cast<Data::PEnum*>(param.get());
                if (e && e->IsTexturePicker) {
                    oneQuadAllowed_ = false;
                    return;
                }
            }
        }
    }
}

void RTNode::RunChain(const std::vector<std::shared_ptr<RenderCommand>>& commands, size_t count,
                      const RenderTargetIdentifier& source, const RenderTargetIdentifier& target, int w, int h,
                      const Logic::Node* keep) {
    // The passes alternate between two buffers; the last draws straight into the target (a pass
    // that samples the target reads it through the feedback copy).
    if (count > 1) RenderManager::GetTempRT("rt_buffer1", w, h);
    if (count > 2) RenderManager::GetTempRT("rt_buffer2", w, h);
    auto into = [&](size_t i) { return i % 2 == 0 ? std::string("rt_buffer1") : std::string("rt_buffer2"); };
    // A media layer's source pass draws nothing when its transform samples the media itself; with
    // the media missing the transform reads that pass's target instead, which must then be clean,
    // not what the pooled target last held (the layer drawn before).
    if (count > 0 && commands[0]->Kind() == ERenderCommand::TexSource) {
        auto media = std::dynamic_pointer_cast<Data::DataTexSource>(commands[0]->Prop());
        if (media && !media->Picture() && RCTransform::DrawsLayerDirectly(media->Layer()))
            RenderCommand::Clear(count == 1 ? target : RenderTargetIdentifier(into(0)));
    }
    RenderTargetIdentifier from = source;
    size_t first = 0;
    // The passes before the last may give the picture they gave last frame (KeptPasses).
    if (keep && count > 1) {
        const std::string kept = into(count - 2);
        if (KeptPasses::Record(*keep, kept, w, h, [&] {
                RenderTargetIdentifier f = source;
                for (size_t i = 0; i + 1 < count; ++i) {
                    commands[i]->Render(f, into(i));
                    f = into(i);
                }
            })) {
            first = count - 1;
            from = kept;
        }
    }
    for (size_t i = first; i < count; ++i) {
        RenderTargetIdentifier to = i + 1 == count ? target : RenderTargetIdentifier(into(i));
        commands[i]->Render(from, to);
        from = to;
    }
    if (count > 1) RenderManager::ReleaseTempRT("rt_buffer1");
    if (count > 2) RenderManager::ReleaseTempRT("rt_buffer2");
}

RCTransform* RTNode::OneQuadTransform(const std::vector<std::shared_ptr<RenderCommand>>& commands) const {
    if (!node_ || !RenderManager::SharedCommandBuffer || !node_->RT || !node_->Parent || !node_->Parent->RT)
        return nullptr;
    const auto& own = node_->RT;
    const auto& into = node_->Parent->RT;
    if (own->Width() != into->Width() || own->Height() != into->Height()) return nullptr;
    // Groups, adjustment and camera layers, and layers whose own picture a 3D quad shows keep it.
    if (node_->IsGroup() || node_->Is3DPipeline() || dynamic_cast<Logic::NodeAdjustment*>(node_) ||
        dynamic_cast<Logic::NodeCamera*>(node_))
        return nullptr;
    if (!RTNodeBlend::PlainComposite(*node_) || !RCTransform::PlacesPlainly(node_)) return nullptr;
    if (commands.empty() || commands.back()->Kind() != ERenderCommand::Transform2D) return nullptr;
    auto* transform = dynamic_cast<RCTransform*>(commands.back().get());
    if (!transform) return nullptr;
    // The passes before it: a media source, effects or a shape, whose pictures the fixture frames
    // show to composite identically in one quad (view passes keep the general path).
    for (size_t i = 0; i + 1 < commands.size(); ++i) {
        const ERenderCommand k = commands[i]->Kind();
        if (k != ERenderCommand::TexSource && k != ERenderCommand::Effect && k != ERenderCommand::Shape) return nullptr;
    }
    // The transform alone reads the layer's own target: in the editor that target must end up
    // holding the placed picture, so the general path draws it.
    if (commands.size() == 1 && RefreshThumbnails()) return nullptr;
    return transform;
}

RTNode::Picture RTNode::PrepareQuadPicture(const std::vector<std::shared_ptr<RenderCommand>>& commands) const {
    const auto& own = node_->RT;
    const size_t before = commands.size() - 1;
    Picture picture;
    picture.id = own;
    // A picture of one colour is one pixel, kept by colour between frames: painted again only
    // when the colour changes.
    if (before == 1 && commands[0]->PaintsOneColour()) {
        bool paint = false;
        const auto colour = commands[0]->PaintedColour(own);
        if (colour) picture.coloured = ColourPictures::Get(*colour, paint);
        if (picture.coloured && paint) commands[0]->Render(own, picture.coloured);
        if (picture.coloured) picture.id = picture.coloured;
        picture.opaque = picture.coloured && colour->a >= 1.0f && LayerBounds::TransparentIsBlack(node_->Parent);
    }
    if (before > 0 && !picture.coloured) {
        // The passes before the transform end in "rt_picture", which the one quad reads.
        // The first pass reads the layer's own target: a clean one, as the general path gives.
        // In the editor they may give the picture they gave last frame (KeptPasses).
        const int w = own->Width(), h = own->Height();
        RenderManager::GetTempRT("rt_picture", w, h);
        picture.temporary = true;
        const auto passes = [&] {
            RenderCommand::Clear(own);
            RunChain(commands, before, own, "rt_picture", w, h);
        };
        std::shared_ptr<Engine::RenderTexture> kept;
        if (!RefreshThumbnails() || !KeptPasses::Record(*node_, "rt_picture", w, h, passes, &kept)) passes();
        if (kept) picture.id = kept;
        else picture.id = "rt_picture";
    }
    return picture;
}

bool RTNode::RenderIntoParent(const RenderTargetIdentifier& parent, bool ownRedraw) {
    if (!node_ || !node_->Parent || !(parent == RenderTargetIdentifier(node_->Parent->RT))) return false;
    // Only while no texture picker samples layers' own pictures and inside a tracked walk.
    if (!oneQuadAllowed_ || !LayerBounds::Enabled()) return false;
    const auto commands = Commands();
    auto* transform = OneQuadTransform(commands);
    if (!transform) return false;

    if (!isSub_) RenderTrace::Begin();
    const Picture picture = PrepareQuadPicture(commands);
    // In the editor the layer's thumbnail (drawn at its own small size) keeps its picture, and so
    // does the current layer's own target: drawn again only when what the picture is made of
    // changed. An edit's redraw of the layer leaves them to be drawn when something reads the own
    // target or the edits pause. Other layers' own targets hold no memory.
    const bool keep = RefreshThumbnails();
    const bool ownWanted = keep && KeptPictures::OwnWanted(*node_);
    if (keep && ownRedraw) {
        OwedPictures::Owe(*node_, ownWanted ? OwedPictures::kOwnTarget : OwedPictures::kPicture);
        KeptPictures::Left(node_);
    } else if (keep) {
        const auto redraw = KeptPictures::Stale(*node_,
                                                picture.coloured ? ColourPictures::ColourOf(picture.coloured.get())
                                                                 : std::nullopt,
                                                transform->Globals(), ownWanted);
        if (redraw.own) transform->Render(picture.id, node_->RT);
        if (redraw.thumbnail && node_->UIRT) {
            transform->Render(picture.id, node_->UIRT);
            ThumbnailDrawn();
        }
        if (redraw.own || redraw.thumbnail) OwedPictures::Drawn(*node_);
    }
    // A one-colour picture reads nothing of the own target: one not wanted gives its memory back.
    if (keep && !ownWanted && picture.coloured) KeptPictures::ReleaseOwn(*node_);
    auto blend = RTNodeBlend::BlendOf(*node_);
    const bool drawn = transform->RenderIntoParent(picture.id, parent, blend.get(), picture.opaque);
    if (picture.temporary) RenderManager::ReleaseTempRT("rt_picture");
    LayerBounds::Set(node_, std::nullopt);
    const LayerBounds::Area area = drawn ? transform->OutputArea() : std::nullopt;
    if (drawn && !blend) LayerBounds::AddOver(node_->Parent, area);
    else LayerBounds::Add(node_->Parent, area);
    if (!keep) PicturesStale = true;
    if (!isSub_) RenderTrace::End();
    return drawn;
}

void RTNode::DrawOwnPicture(bool ownTarget) {
    if (!node_ || !node_->RT) return;
    const auto commands = Commands();
    auto* transform = OneQuadTransform(commands);
    RenderTrace::Begin();
    if (!transform) { // changed since: drawn by its passes
        RenderCommand::Clear(node_->RT);
        Render(node_->RT, node_->RT);
        RenderTrace::End();
        return;
    }
    // Its own target and its thumbnail, drawn from its picture as the editor's frame draws them.
    const Picture picture = PrepareQuadPicture(commands);
    if (ownTarget) transform->Render(picture.id, node_->RT);
    if (node_->UIRT) {
        transform->Render(picture.id, node_->UIRT);
        ThumbnailDrawn();
    }
    if (picture.temporary) RenderManager::ReleaseTempRT("rt_picture");
    RenderTrace::End();
}

bool RTNode::ComposesPlainly(Logic::Node& layer) {
    if (!oneQuadAllowed_ || !LayerBounds::Enabled() || !RenderManager::SharedCommandBuffer) return false;
    if (!layer.RT || !layer.Parent || !layer.Parent->RT) return false;
    if (layer.RT->Width() != layer.Parent->RT->Width() || layer.RT->Height() != layer.Parent->RT->Height())
        return false;
    return RTNodeBlend::PlainComposite(layer) && !RTNodeBlend::BlendOf(layer);
}

std::optional<glm::vec4> RTNode::OneColourPicture(Logic::Node& layer) {
    if (!layer.RT) return std::nullopt;
    const auto commands = RTNode(&layer, true).Commands();
    if (commands.size() != 1 || !commands[0]->PaintsOneColour()) return std::nullopt;
    const auto colour = commands[0]->PaintedColour(layer.RT);
    if (!colour) return std::nullopt;
    return ColourPictures::Stored8(*colour);
}

bool RTNode::JoinsParentRun(Logic::Node& group) {
    if (!group.IsGroup() || group.Is3DPipeline() || !ComposesPlainly(group)) return false;
    return RTNode(&group, true).Commands().empty();
}

void RTNode::JoinParentRun(Logic::Node& node) {
    LayerRun::Layer layer;
    layer.picture = node.RT;
    layer.inPlace = true;
    layer.area = LayerBounds::Get(&node);
    const LayerBounds::Area area = layer.area;
    LayerRun::Join(*RenderManager::SharedCommandBuffer, node.Parent->RT, std::move(layer),
                   LayerBounds::Clean(node.Parent));
    LayerBounds::Add(node.Parent, area);
}

void RTNode::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!node_ || !cmd) return;
    if (dynamic_cast<Logic::NodeAdjustment*>(node_)) return;

    const auto commands = Commands();

    if (!isSub_) RenderTrace::Begin();
    const bool ownTarget = node_->RT && target == RenderTargetIdentifier(node_->RT);
    if (auto* camera = dynamic_cast<Logic::NodeCamera*>(node_)) {
        const float wtime = node_->ToWorldTime(node_->CCurTime, true);
        Logic::Node3DPass::RenderGroup(wtime, *camera, camera->GetProp<Data::Data3DSettings>().get(), true);
        if (ownTarget) LayerBounds::Set(node_, std::nullopt);
    }

    int w = 0, h = 0;
    SizeOf(source, w, h);
    if (commands.size() == 1) {
        // A pass that paints one colour reads nothing of its source: it draws into the target itself.
        if (source == target && !commands[0]->PaintsOneColour()) {
            RenderManager::GetTempRT("rt_temp", w, h);
            commands[0]->Render(source, "rt_temp");
            RenderCommand::Copy("rt_temp", target);
            RenderManager::ReleaseTempRT("rt_temp");
        } else {
            commands[0]->Render(source, target);
        }
    } else if (commands.size() > 1) {
        // In the editor a layer's passes before its transform keep their picture while what
        // they draw stays the same.
        const bool keep = ownTarget && source == target && node_->Children().empty() && RefreshThumbnails() &&
                          commands.back()->Kind() == ERenderCommand::Transform2D;
        RunChain(commands, commands.size(), source, target, w, h, keep ? node_ : nullptr);
    }
    if (ownTarget && !commands.empty()) LayerBounds::Set(node_, commands.back()->OutputArea());
    if (ownTarget) KeptPictures::Forget(node_);
    // Every layer's thumbnail follows its picture (a root without commands too). The root's is
    // taken once per draw, when the output is drawn after the 3D layers have joined it.
    if (node_->UIRT && RefreshThumbnails() && !RootThumbnailFollows()) {
        RenderCommand::Copy(target, node_->UIRT);
        ThumbnailDrawn();
        OwedPictures::Drawn(*node_);
    }
    if (!isSub_) RenderTrace::End();
}

bool RTNode::RootThumbnailFollows() const {
    const auto& project = OpenProject::Current();
    return project.Root && node_ == project.Root.get() && project.Output && project.Output->RT;
}

namespace {
std::atomic<std::uint64_t> thumbnailsDrawn{0};
}

std::uint64_t RTNode::ThumbnailsDrawn() { return thumbnailsDrawn.load(); }

void RTNode::ThumbnailDrawn() { ++thumbnailsDrawn; }

bool RTNode::OwnTargetsUndrawn = false;
bool RTNode::DrawingOwnTargets = false;

bool RTNode::PicturesUnread() { return GroupPicturesUnread() && !Logic::NodeServices::Get().IsExporting(); }

bool RTNode::GroupPicturesUnread() {
    return !DrawingOwnTargets && (Logic::Playback::IsPlaying() || Logic::NodeServices::Get().IsExporting());
}

bool RTNode::RefreshThumbnails() {
    if (Logic::NodeServices::Get().IsExporting()) return false;
    return !Logic::Playback::IsPlaying();
}

} // namespace Quorvel::Renderer
