// The node's side of the 3D pipeline: which nodes take the 3D path, the 3D collection, the world
// matrix, and Draw3D, which sets up the node's quad and materials and records one draw per pass.
#include "model/ProjectConfig.h"

#include "model/params/ParamRead.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/Material.h"
#include "engine/log/Log.h"
#include "engine/mesh/Mesh.h"
#include "engine/serial/Version.h"
#include "media/QVAssetVideo.h"
#include "model/OpenProject.h"
#include "model/nodes/Data3DSettings.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/draw/CameraTrans.h"
#include "model/nodes/draw/DataTexSource.h"
#include "model/nodes/draw/ModelViewHooks.h"
#include "model/nodes/draw/Node3DPass.h"
#include "model/nodes/draw/NodeCamera.h"
#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "model/params/PEnum.h"
#include "model/params/PList.h"
#include "model/playback/Playback.h"
#include "render/GlobalCamera.h"
#include "render/IRender3DProperty.h"
#include "render/RenderManager.h"
#include "render/tasks/RenderTrace.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Quorvel::Logic {

using Renderer::GlobalCamera;
using Renderer::RenderManager;

namespace {
bool HasKind(const Node& n, const char* kind) { return Node3DPass::PropOfKind(n, kind) != nullptr; }

const Engine::Serial::Version kLayoutVersion(1, 8, 0);

Engine::Serial::Version OriVersionOf(const Data::DataTransform& t) {
    return t.OriVersion ? *t.OriVersion : Engine::Serial::Version(1, 0, 0);
}

bool IsMediaKind(const Node& n) { return IsKind(&n, kNodeMediaVideo) || IsKind(&n, kNodeMediaImage); }

// Euler rotation in turns (degrees = turns x 360), about z first, then x, then y.
glm::mat4 EulerTurns(const glm::vec3& turns) {
    const glm::vec3 r = glm::radians(turns * 360.0f);
    return glm::rotate(glm::mat4(1.0f), r.y, glm::vec3(0, 1, 0)) *
           glm::rotate(glm::mat4(1.0f), r.x, glm::vec3(1, 0, 0)) *
           glm::rotate(glm::mat4(1.0f), r.z, glm::vec3(0, 0, 1));
}
// The camera as the 3D settings' camera rows put it. At their defaults, (0, 0, -1) looking along +z
// with a 60 degree view, it frames the layer plane z = 0 from the distance at which a plain 3D
// layer's quad (a diagonal of 1 at the picture's aspect) fills the picture: a layer turned 3D, or
// given a slab, shows where and as large as its 2D picture did. The position counts in that
// distance, the rotation in turns as a layer's does, and a narrower view zooms in.
constexpr float kFramingFieldOfView = 60.0f;
constexpr float kNearClip = 0.01f;

void PoseCamera(int width, int height, const Data::Data3DSettings* settings) {
    auto& camera = GlobalCamera::Camera;
    if (camera.orthographic || width <= 0 || height <= 0) return;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    camera.aspect = w / h;
    camera.usePhysicalProperties = false; // a solve lends its lens only while it poses the camera
    glm::vec3 pos(0.0f, 0.0f, -1.0f), turns(0.0f);
    float fov = kFramingFieldOfView;
    if (settings) {
        pos = Data::Vec3Of(*settings, "_global_camera/_position", pos);
        turns = Data::Vec3Of(*settings, "_global_camera/_rotation", turns);
        fov = Data::FloatOf(*settings, "_global_camera/_field_of_view", fov);
    }
    camera.fieldOfView = std::clamp(fov, 1.0f, 179.0f);
    // The camera stands less than half a unit from the plane: a layer or model brought towards it
    // stays drawn until it all but reaches the lens.
    camera.nearClip = kNearClip;
    const float distance = 0.5f * h / std::sqrt(w * w + h * h) / std::tan(glm::radians(kFramingFieldOfView * 0.5f));
    camera.position = pos * distance;
    camera.rotation = glm::normalize(glm::quat_cast(glm::mat3(EulerTurns(turns))));
}

// The camera as the settings pose it for a group's picture at world time `wtime`.
void PoseSceneCamera(float wtime, const Node& group, const Data::Data3DSettings* dgc) {
    ApplyCameraTrans(wtime, nullptr); // a pose a solve lent is given back before the rows pose it
    PoseCamera(group.RT->Width(), group.RT->Height(), dgc);
    ApplyCameraTrans(wtime, dgc);
}

// The picture of the image or video layer a panorama picker names (none while it has none yet),
// and whether it is a video's (the reflection materials' "_panoramic_upside_down"); false when
// no such layer is picked.
bool PanoramaOf(const Data::PEnum* picker, std::shared_ptr<Engine::Texture>& picture, bool& upsideDown) {
    auto* picked = picker ? dynamic_cast<Node*>(picker->GetPickedNode()) : nullptr;
    if (!picked || !IsMediaKind(*picked)) return false;
    for (const auto& p : picked->GetRenderProperties(true))
        if (auto ts = std::dynamic_pointer_cast<Data::DataTexSource>(p)) {
            picture = ts->Picture();
            upsideDown = ts->IsVideo();
            return true;
        }
    return false;
}

// The scene light without turns: from above, a little to the left and in front of the default
// camera, the key light every lit 3D material was shaded with before the light could turn.
const glm::vec3 kBaseLightDirection = glm::normalize(glm::vec3(0.4f, -0.6f, 0.7f));

// What the 3D pass draws of the settings' sky, lens flare and light at the scene's time.
void ReadSceneRows(const Data::Data3DSettings& dgc, float wtime, Renderer::Scene3DSettings& s) {
    s.skybox = Data::FloatOf(dgc, "_skybox2/_enable", 0.0f) > 0.0f;
    if (s.skybox) {
        auto& sky = s.sky;
        sky.type = Data::IntOf(dgc, "_skybox2/_type", sky.type) == 0 ? Renderer::SceneSky::Panoramic
                                                                     : Renderer::SceneSky::Gradient;
        sky.color1 = Data::ColorOf(dgc, "_skybox2/_color1", sky.color1);
        sky.color2 = Data::ColorOf(dgc, "_skybox2/_color2", sky.color2);
        sky.amount = Data::Vec3Of(dgc, "_skybox2/_amount", sky.amount);
        sky.power = Data::FloatOf(dgc, "_skybox2/_power", sky.power);
        sky.rotation = Data::FloatOf(dgc, "_skybox2/_rotation", 0.0f);
        bool video = false; // the sky reads both kinds' pictures as stored, top row first
        PanoramaOf(dgc.Get<Data::PEnum>("_skybox2/_panoramic_texture").get(), sky.panorama, video);
    }
    s.lensFlare = Data::FloatOf(dgc, "_lensflare/_enable", 0.0f) > 0.0f;
    if (s.lensFlare) {
        auto& f = s.flare;
        f.position = Data::Vec2Of(dgc, "_lensflare/_sun_pos", f.position);
        f.color = Data::ColorOf(dgc, "_lensflare/_color", f.color);
        f.sunSize = Data::FloatOf(dgc, "_lensflare/_sun_size", f.sunSize);
        f.sunShaft = Data::FloatOf(dgc, "_lensflare/_sun_shaft", f.sunShaft);
        f.iris = Data::FloatOf(dgc, "_lensflare/_iris", f.iris);
        f.time = wtime;
    }
    // The direction row turns the light, in turns about x, y and z like every light row.
    const glm::vec3 turns = Data::Vec3Of(dgc, "_lighting/_direction", glm::vec3(0.0f));
    s.lightDirection = glm::vec4(glm::mat3(EulerTurns(turns)) * kBaseLightDirection, 0.0f);
}
} // namespace

// ---------------------------------------------------------------- predicates

bool Node::Has3DEffect() const {
    for (const char* kind : {"Quorvel.Data.DataExtruder", "Quorvel.Data.DataFracture", "Quorvel.Data.DataParticulate",
                             "Quorvel.Data.DataBallAction", "Quorvel.Data.DataShatter"})
        if (HasKind(*this, kind)) return true;
    return false;
}

bool Node::Is3DPipeline() const {
    if (IsGroup()) return HasKind(*this, "Quorvel.Data.DataBallAction");
    return Is3DEnabled();
}

bool Node::RenderBoth2Dand3D() const {
    for (const auto& p : GetPropList())
        if (p && IsKind(p.get(), "Quorvel.Data.DataParticulate")) return !ModelViewHooks::Get().HideSourceTexture(*p);
    return false;
}

bool Node::Render2DIn3D() const {
    const bool shape2 = IsKind(this, kNodeShape2);
    const bool text2 = IsKind(this, kNodeViewText2);
    const bool media = IsMediaKind(*this);
    if (!shape2 && !text2 && !media) return false;
    if (Has3DEffect()) return true;
    if (shape2) {
        for (const auto& p : GetPropList())
            if (p && IsKind(p.get(), "Quorvel.Data.DataShape2")) {
                auto type = std::dynamic_pointer_cast<Data::PEnum>(p->GetParam("_shape_type"));
                if (type && type->GetEnumStr() == "_Paint") return true;
            }
    }
    auto t = Transform();
    if (!t) return false;
    if (media && OriVersionOf(*t) < kLayoutVersion) return true;
    auto mode = std::dynamic_pointer_cast<Data::PEnum>(t->GetParam("_3d_render_setting/_3d_render_mode"));
    return mode && mode->GetEnumStr() == "_2d_first_then_3d";
}

bool Node::Billboard() const {
    auto t = Transform();
    if (!t || !t->GetParam("_3d_render_setting")) return false;
    return Data::FloatOf(*t, "_3d_render_setting/_billboard", 0.0f) > 0.0f;
}

// ---------------------------------------------------------------- collection and matrices

void Node::Get3DChildern(float wtime, std::vector<Node*>& children) {
    for (const auto& c : Children())
        if (c && !dynamic_cast<NodeCamera*>(c.get())) c->Get3DChildern(wtime, children);
    if (!Is3DPipeline()) return;
    if (HidedInHierarchy() || HideForSoloInHierarchy()) return;
    if (!TimeInRange(wtime, false) || !TimeInRangeParent(wtime)) return;
    children.push_back(this);
}

glm::mat4 Node::GetWorldTransMat3D(float time) const {
    std::vector<const Node*> visited;
    glm::mat4 w = GetTransMat3D(time, &visited);
    for (const Node* p = Parent; p && p != OpenProject::Current().Root.get() && p->Can3DTrans(); p = p->Parent) {
        const float t = std::max(GetTimeLinePos() + time, 0.0f) - p->GetTimeLinePos();
        w = p->GetTransMat3D(t, nullptr) * w;
    }
    return w;
}

std::shared_ptr<Engine::Mesh> Node::CreateMesh() {
    auto mesh = Engine::Mesh::Create();
    mesh->SetVertices({glm::vec3(0), glm::vec3(0), glm::vec3(0), glm::vec3(0)});
    mesh->SetUVs({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    mesh->SetIndices({0, 2, 1, 2, 3, 1, 0, 1, 2, 2, 1, 3});
    return mesh;
}

// ---------------------------------------------------------------- one pass

void Node::Draw3D(int mode) {
    if (Node3DPass::RenderFirstProp(*this,
                                    {{"Quorvel.Data.DataMesh", false},
                                     {"Quorvel.Data.DataShatter", false},
                                     {"Quorvel.Data.DataFracture", false},
                                     {"Quorvel.Data.DataParticulate", false},
                                     {"Quorvel.Data.DataBallAction", false}},
                                    mode))
        return;
    auto t = Transform();
    if (!t) {
        Engine::Log::Error("Node must have data transform to render!");
        return;
    }
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!cmd) return;
    const int type = Data::IntOf(*t, "_3d_more/_material/_type", 0);
    const std::string m = t->GetParam("_3d_more/_material") ? "_3d_more/_material/" : "_3d_more/";
    const float opacity = Data::FloatOf(*t, m + "_3d_opacity", 1.0f);
    const int blend = Data::IntOf(*t, m + "_3d_blend_mode", 0);
    const float alphaClip = Data::FloatOf(*t, m + "_3d_alpha_clip", 0.0f);
    if (!RT) return;
    if (!quadMesh_) quadMesh_ = CreateMesh();
    std::shared_ptr<Engine::Material>& mat = type == 0 ? quadMat_ : quadMatReflection_;
    if (!mat)
        mat = std::make_shared<Engine::Material>(type == 0 ? *GlobalCamera::QuadMat()
                                                           : *GlobalCamera::QuadReflectionMat());

    std::shared_ptr<Engine::Texture> tex = RT;
    int rotation = 0;
    if (Render2DIn3D()) {
        mat->SetInt("_is_media_image", -1);
    } else if (IsMediaKind(*this)) {
        std::shared_ptr<Data::DataTexSource> ts;
        for (const auto& p : GetRenderProperties(true))
            if ((ts = std::dynamic_pointer_cast<Data::DataTexSource>(p))) break;
        tex = ts ? ts->Picture() : nullptr;
        if (!tex) return;
        const bool image = ts->IsImage();
        auto* video = dynamic_cast<Native::QVAssetVideo*>(ts->Asset().get());
        rotation = video ? video->Rotation : 0;
        mat->SetInt("_is_media_image", 1);
        mat->SetInt("_is_image_asset", image ? 1 : 0);
        mat->SetInt("_tex_rotation", image ? 0 : rotation);
    }
    float w = static_cast<float>(tex->Width()), h = static_cast<float>(tex->Height());
    if (rotation == 90 || rotation == 270) std::swap(w, h);

    float a, b, left = 0, right = 1, bottom = 0, top = 1;
    if (OriVersionOf(*t) < kLayoutVersion) {
        const glm::vec2 s = GetSize(false);
        const glm::vec2 v = NodeServices::Get().ViewportSize();
        a = 1.0f;
        b = s.x != 0.0f ? s.y / s.x : 0.0f;
        left = 0.5f - s.x / (2 * v.x);
        right = 0.5f + s.x / (2 * v.x);
        bottom = 0.5f - s.y / (2 * v.y);
        top = 0.5f + s.y / (2 * v.y);
    } else {
        const float n = std::sqrt(w * w + h * h);
        a = n > 0.00001f ? w / n : 0.0f;
        b = n > 0.00001f ? h / n : 0.0f;
    }
    quadMesh_->SetVertices({{-a / 2, -b / 2, 0}, {a / 2, -b / 2, 0}, {-a / 2, b / 2, 0}, {a / 2, b / 2, 0}});
    quadMesh_->SetUVs({{left, bottom}, {right, bottom}, {left, top}, {right, top}});
    const glm::mat4 world = GetWorldTransMat3D(CCurTime);

    mat->SetFloat("_opacity", opacity);
    mat->SetFloat("_alpha_clip", alphaClip);
    mat->SetTexture("_MainTex", tex);
    mat->SetColor("_Color", glm::vec4(1.0f, 1.0f, 1.0f, opacity));
    if (type == 0) {
        static const int kFactors[6][2] = {{5, 10}, {1, 10}, {1, 1}, {4, 1}, {2, 0}, {2, 3}};
        if (blend >= 0 && blend < 6) {
            mat->SetInt("SrcMode", kFactors[blend][0]);
            mat->SetInt("DstMode", kFactors[blend][1]);
        }
        cmd->SetGlobalTexture("_quad_tex", tex);
    } else {
        mat->SetFloat("_reflection", Data::FloatOf(*t, "_3d_more/_material/_reflection", 0.0f));
        mat->SetFloat("_diffusion", Data::FloatOf(*t, "_3d_more/_material/_diffusion", 0.0f));
        mat->SetTexture("_quad_tex", tex);
        mat->SetInt("_reflection_mode", Data::IntOf(*t, "_3d_more/_material/_reflection_mode", 0));
        auto light = std::dynamic_pointer_cast<Data::PVector3>(t->GetParam("_3d_more/_material/_light_direction"));
        const glm::mat4 r = EulerTurns(light ? light->EvalVec3() : glm::vec3(0.0f));
        mat->SetMatrix("_WorldToObject", r * glm::inverse(world));
        std::shared_ptr<Engine::Texture> pic;
        bool upsideDown = false;
        if (PanoramaOf(t->Get<Data::PEnum>("_3d_more/_material/_panoramic_texture").get(), pic, upsideDown)) {
            if (pic) mat->SetTexture("_panoramic_texture", pic);
            mat->SetInt("_panoramic_upside_down", upsideDown ? 1 : 0);
        }
    }
    if (mode == static_cast<int>(ERenderMode::Depth)) {
        cmd->DrawMesh(quadMesh_, world, *GlobalCamera::DepthMat());
    } else if (mode != static_cast<int>(ERenderMode::Color)) {
        cmd->SetGlobalMatrix("_PreviousM", GetWorldTransMat3D(CCurTime - 1.0f / ProjectConfig::Instance().FPS()));
        cmd->SetGlobalMatrix("_CurM", world);
        cmd->DrawMesh(quadMesh_, world, *GlobalCamera::MotionVectorMat());
    } else {
        cmd->DrawMesh(quadMesh_, world, *mat);
    }
}

// ---------------------------------------------------------------- the group's 3D pass

void Node3DPass::RenderGroup(float wtime, Node& group, Data::Data3DSettings* dgc, bool isSub) {
    if (!RenderManager::SharedCommandBuffer || !group.RT) return;
    if (!dgc && OpenProject::Current().Root) dgc = OpenProject::Current().Root->GetProp<Data::Data3DSettings>().get();
    std::vector<Node*> nodes;
    group.Get3DChildern(wtime, nodes);
    Renderer::Scene3DSettings s;
    if (dgc) {
        ReadSceneRows(*dgc, wtime, s);
        s.motionBlur = Data::FloatOf(*dgc, "_motion_blur/_enable", 0.0f) > 0.0f;
        s.motionBlurAmount = Data::FloatOf(*dgc, "_motion_blur/_amount", s.motionBlurAmount);
        s.motionBlurSamples = Data::IntOf(*dgc, "_motion_blur/_samples", s.motionBlurSamples);
        if (auto c = std::dynamic_pointer_cast<Data::AnimParam>(dgc->GetParam("_lighting/_intensity"))) {
            const float k = c->Eval();
            const glm::vec4 colour = Data::ColorOf(*dgc, "_lighting/_color");
            s.lightColor = glm::vec4(glm::vec3(colour) * k, 1.0f);
        }
    }
    if (nodes.empty() && !s.skybox) return;
    // Played frames are drafts; a paused frame, and every exported one, is drawn in full.
    s.draft = Playback::IsPlaying() && !NodeServices::Get().IsExporting();
    std::vector<Renderer::Layer3D> layers;
    for (Node* n : nodes) {
        const float wt = n->ToWorldTime(n->CCurTime, true);
        if (!n->TimeInRange(wt, false) || n->HidedInHierarchy()) continue;
        layers.push_back({wt, [n](ERenderMode mode) { n->Draw3D(static_cast<int>(mode)); }});
    }
    if (!isSub) Renderer::RenderTrace::Begin();
    PoseSceneCamera(wtime, group, dgc);
    GlobalCamera::RenderLayers(layers, s, group.RT, group.RT->Width(), group.RT->Height(), true);
    if (!isSub) Renderer::RenderTrace::End();
}

void Node3DPass::RenderGizmos(Node& group, Data::Data3DSettings* dgc) {
    auto& services = NodeServices::Get();
    if (services.IsExporting() || !services.DrawGizmos) return;
    // A scene without layers or sky posed no camera: the gizmos still see what the rows say.
    if (group.RT) {
        if (!dgc && OpenProject::Current().Root)
            dgc = OpenProject::Current().Root->GetProp<Data::Data3DSettings>().get();
        PoseSceneCamera(group.ToWorldTime(group.CCurTime, true), group, dgc);
    }
    services.DrawGizmos(group); // the canvas tools' 3D transform tool
}

Data::NData* Node3DPass::PropOfKind(const Node& layer, const char* kind, bool exact) {
    for (const auto& p : layer.GetPropList())
        if (p && (exact ? IsExactKind(p.get(), kind) : IsKind(p.get(), kind))) return p.get();
    return nullptr;
}

bool Node3DPass::RenderFirstProp(const Node& layer, std::initializer_list<Kind> kinds, int mode) {
    for (const auto& k : kinds)
        if (auto* prop = PropOfKind(layer, k.name, k.exact)) {
            // Every 3D-drawing prop kind draws itself; one that does not simply adds nothing.
            if (auto* r3d = dynamic_cast<Renderer::IRender3DProperty*>(prop))
                r3d->Render3D(static_cast<ERenderMode>(mode));
            return true;
        }
    return false;
}

} // namespace Quorvel::Logic
