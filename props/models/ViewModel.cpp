/*
 * Turns an imported model into renderers and draws them at the layer's place in 3D, in the colour,
 * depth and motion passes, or as a still preview. LoadModel replaces the model, its fit matrix and
 * the renderers together; Render3D then reads the clip and time from the node's data, poses the
 * model, and lets Bake deform the meshes that need it before drawing. Node and data must be set
 * first through CreateData or SetData, or Render3D draws nothing. The root transform is scratch
 * state, rewritten for each renderer drawn, and the bake buffers run parallel to the renderer
 * list.
 */
#include "props/models/ViewModel.h"

#include "model/params/ParamRead.h"
#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/Material.h"
#include "engine/log/Log.h"
#include "engine/mesh/Mesh.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "model/params/PEnum.h"
#include "model/params/ParamServices.h"
#include "props/models/DataViewModel.h"
#include "props/models/MaterialLook.h"
#include "props/models/ModelParams.h"
#include "props/models/SkinnedModel.h"
#include "render/GlobalCamera.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace Quorvel::Models {

using Renderer::GlobalCamera;
using Renderer::RenderManager;

namespace {
// Render3D receives its mode as a plain int, so the enum values are kept as ints for comparison.
constexpr int kColor = static_cast<int>(ERenderMode::Color);
constexpr int kMotion = static_cast<int>(ERenderMode::Motion);
constexpr int kDepth = static_cast<int>(ERenderMode::Depth);


std::shared_ptr<Engine::Material> StandardMaterial(const glm::vec4& color) {
    // Copies the shared material, so that colour and textures set on one renderer do not show on
    // another.
    auto mat = std::make_shared<Engine::Material>(*RenderManager::GetMat("model_standard", "Quorvel/3D/"));
    mat->SetColor("_Color", color);
    return mat;
}

std::shared_ptr<Engine::Texture2D> TextureOf(const std::shared_ptr<Engine::PixelImage>& img) {
    // Null means there is no usable picture. The caller then leaves the matching "has" flag unset
    // and the material works from its colour alone.
    if (!img || img->width <= 0 || img->height <= 0) return nullptr;
    auto tex = Engine::Texture2D::Create(img->width, img->height, Engine::TextureFormat::RGBA8);
    if (!tex || !tex->LoadRawData(img->pixels.data(), img->pixels.size())) return nullptr;
    tex->SetFilterMode(Engine::FilterMode::Bilinear);
    // Repeat lets texture coordinates outside 0..1 tile the picture.
    tex->SetWrapMode(Engine::WrapMode::Repeat);
    tex->Apply();
    return tex;
}

// An imported material: its colour, its albedo picture and its metallic-gloss picture. Smoothness
// comes from the albedo's alpha when the metallic-gloss picture is missing or smaller than 10 x 10.
std::shared_ptr<Engine::Material> ImportedMaterial(const ModelMaterial& m, bool vertexColours) {
    auto mat = StandardMaterial(m.color);
    if (auto albedo = TextureOf(m.albedo)) {
        mat->SetTexture("_MainTex", albedo);
        mat->SetInt("_has_main_tex", 1);
    }
    // Both sides must reach 10: a picture of 64 x 8 counts as missing too.
    const bool gloss = m.metallicGloss && m.metallicGloss->width >= 10 && m.metallicGloss->height >= 10;
    if (auto metallic = gloss ? TextureOf(m.metallicGloss) : nullptr) {
        mat->SetTexture("_MetallicGlossMap", metallic);
        mat->SetInt("_has_metallic_gloss", 1);
    }
    mat->SetInt("_smoothness_from_albedo", gloss ? 0 : 1);
    mat->SetInt("_has_vertex_color", vertexColours ? 1 : 0);
    return mat;
}

} // namespace

void ViewModel::RegisterTemplates() {
    if (!Engine::Templates::Has(kCustomTemplate))
        Engine::Templates::Register(kCustomTemplate, [](Engine::SceneObject& root) {
            auto* view = root.AddComponent<ViewModel>();
            // ThumbnailSetUp works on a copy of this camera and alters only its projection
            // settings, so the position and field of view given here reach the preview unchanged.
            view->Camera.position = {0.0f, 0.0f, -2.2f};
            view->Camera.fieldOfView = 40.0f;
        });
}

std::shared_ptr<Data::DataViewModel> ViewModel::CreateData(const std::string& name, Logic::Node* node) {
    // The new data is built from Params and bound to the node. Unlike SetData, this leaves the
    // data's View pointer alone.
    auto data = std::make_shared<Data::DataViewModel>(name, node, Params);
    data_ = data;
    node_ = node;
    return data;
}

void ViewModel::SetData(Logic::Node* node, const std::shared_ptr<Data::DataViewModel>& data) {
    node_ = node;
    data_ = data;
    // The data points back to this view without keeping it alive, so the view must outlive any use
    // of that pointer.
    if (data) data->View = this;
}

void ViewModel::Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) {
    auto& c = ProjectConfig::Instance();
    // With preview false RenderTo just copies source to target, because the model itself is drawn
    // in Render3D; the size plays no part on this path.
    RenderTo(false, source, target, static_cast<float>(c.ResWidth()), static_cast<float>(c.ResHeight()));
}

glm::mat4 ViewModel::RootMatrix() const {
    // Applied from right to left: a vertex is scaled, then turned, then moved. ApplyToTransform
    // splits the node's matrix to suit this order.
    return glm::translate(glm::mat4(1.0f), RootPosition) * glm::mat4_cast(RootRotation) *
           glm::scale(glm::mat4(1.0f), RootScale);
}

// Splits the node's world matrix into the root's position, scale and rotation. The argument is
// ignored in favour of the node's own current time, and without a node the root keeps its last
// values.
void ViewModel::ApplyToTransform(float) {
    if (!node_) return;
    const glm::mat4 w = node_->GetWorldTransMat3D(node_->CCurTime);
    RootPosition = glm::vec3(w[3]);
    // The scale on an axis is the length of that matrix column: (0, 3, 4) gives 5, and the
    // division below leaves the direction (0, 0.6, 0.8).
    RootScale = {glm::length(glm::vec3(w[0])), glm::length(glm::vec3(w[1])), glm::length(glm::vec3(w[2]))};
    glm::mat3 r(w);
    // quat_cast needs columns of length 1. A column of length 0 is left as it is, which avoids
    // dividing by zero.
    for (int i = 0; i < 3; ++i)
        if (RootScale[i] > 0) r[i] /= RootScale[i];
    RootRotation = glm::quat_cast(r);
}

void ViewModel::ResetTransform() {
    RootPosition = glm::vec3(0.0f);
    RootScale = glm::vec3(1.0f);
    // The real part comes first, so this is the identity rotation.
    RootRotation = glm::quat(1, 0, 0, 0);
}

glm::mat4 ViewModel::GetBakeFixMat() const {
    // The inverse of the first renderer's scale, used for whichever baked renderer is being drawn.
    // A scale of (2, 4, 0) gives (0.5, 0.25, 0): a zero axis stays 0 instead of becoming infinite.
    const glm::vec3 s = Renderers.empty() ? glm::vec3(1.0f) : Renderers.front().localScale;
    return glm::scale(glm::mat4(1.0f),
                      glm::vec3(s.x != 0 ? 1 / s.x : 0, s.y != 0 ? 1 / s.y : 0, s.z != 0 ? 1 / s.z : 0));
}

bool ViewModel::LoadModel(const std::string& path, std::string* error) {
    // Loading goes into a fresh object, so a file that fails leaves the current model and its
    // renderers in place.
    auto model = std::make_shared<SkinnedModel>();
    if (!SkinnedModel::Load(path, *model, error)) return false;
    Model = model;
    // Renderers hold indices into the model's meshes and the buffers match the renderers by
    // position, so neither may survive a change of model.
    Renderers.clear();
    Buffers.clear();
    // Fit the bind pose into a box of kModelFit around the origin: a cube so fitted shows within the
    // picture's height to the default camera, which stands less than half a unit in front of the
    // layer plane (a unit box would hold the camera and show the model's inside).
    const glm::vec3 size = model->boundsMax - model->boundsMin;
    // The longest side sets one scale for all axes, which keeps the proportions: a model of 2 x 4
    // x 1 is scaled by kModelFit / 4. The small floor prevents a division by zero when the bounds
    // have no size.
    const float extent = std::max({size.x, size.y, size.z, 1e-6f});
    // The centre of the bounds is moved to the origin first and the scale follows, so the model
    // shrinks around its own middle.
    const glm::mat4 fit = glm::scale(glm::mat4(1.0f), glm::vec3(kModelFit / extent)) *
                          glm::translate(glm::mat4(1.0f), -(model->boundsMin + model->boundsMax) * 0.5f);
    Fit = fit;
    // Clip -1 asks for the bind pose, the same value PlayingClip returns when nothing plays.
    const std::vector<glm::mat4> bind = model->Pose(-1, 0.0f);
    for (size_t i = 0; i < model->meshes.size(); ++i) {
        const SkinMesh& src = model->meshes[i];
        ModelRenderer r;
        r.name = src.name;
        // Links the renderer back to its mesh; Bake and Render3D use it to find the bones, the
        // morph targets and the node.
        r.source = static_cast<int>(i);
        r.skinned = src.Skinned();
        r.mesh = Engine::Mesh::Create();
        r.mesh->SetName(src.name);
        // Unskinned meshes keep their own vertices and sit at their node; skinned ones are in
        // model space once baked, so their renderer sits at the root.
        r.mesh->SetVertices(src.positions);
        r.mesh->SetNormals(src.normals);
        r.mesh->SetUVs(src.uvs);
        r.mesh->SetColors(src.colours);
        r.mesh->SetIndices(src.indices);
        r.localToWorld = r.skinned ? fit : fit * bind[static_cast<size_t>(src.node)];
        // A material index outside the list gets a default ModelMaterial, plain white without
        // pictures.
        const bool known = src.material >= 0 && src.material < static_cast<int>(model->materials.size());
        // An imported renderer has exactly one material, so the submesh index k in the draw loops
        // is 0 for it.
        r.materials.push_back(
            ImportedMaterial(known ? model->materials[static_cast<size_t>(src.material)] : ModelMaterial{},
                             !src.colours.empty()));
        Renderers.push_back(std::move(r));
    }
    return true;
}

int ViewModel::AnimationStates() const { return Model ? static_cast<int>(Model->animations.size()) : 0; }

// Returns -1 whenever nothing should play: no data, a model without animations, a prop lacking the
// parameter, or the switch turned off. Pose and ClipTime accept that value.
int ViewModel::PlayingClip() const {
    auto data = Data();
    if (!data || AnimationStates() == 0 || !data->GetParam("_animation/_animation") ||
        !Data::BoolOf(*data, "_animation/_enable"))
        return -1;
    const int clip = Data::IntOf(*data, "_animation/_animation");
    // With three animations 0 to 2 are valid; a stored choice of 3, perhaps from a longer list,
    // counts as none.
    return clip >= 0 && clip < AnimationStates() ? clip : -1;
}

float ViewModel::ClipTime(int clip) const {
    auto data = Data();
    if (!data || clip < 0 || clip >= AnimationStates()) return 0.0f;
    // The evolution is a fraction of the clip's length: 0.25 of an 8 second clip is 2 seconds. It
    // is not limited here, because Pose holds the animation at its ends.
    return static_cast<float>(Data::FloatOf(*data, "_animation/_evolution") *
                              Model->animations[static_cast<size_t>(clip)].durationSeconds);
}

// Returns the renderer's own mesh when nothing deforms it, otherwise a buffer holding the deformed
// vertices. Render3D compares the pointers to tell the two apart, so an undeformed mesh must not
// come back as a copy.
std::shared_ptr<Engine::Mesh> ViewModel::Bake(size_t i, int clip, float seconds, const std::vector<glm::mat4>& pose) {
    const ModelRenderer& r = Renderers[i];
    if (!Model || r.source < 0) return r.mesh;
    const SkinMesh& src = Model->meshes[static_cast<size_t>(r.source)];
    const std::vector<float> weights = Model->MorphWeights(r.source, clip, seconds);
    const bool morphs = std::any_of(weights.begin(), weights.end(), [](float w) { return w != 0.0f; });
    // A skinned mesh is baked when a clip plays or some morph weight is not 0; an unskinned one
    // only for morph weights, since its node's movement is handled by the matrix in Render3D.
    if (!(src.Skinned() ? clip >= 0 || morphs : morphs)) return r.mesh;
    // One buffer per renderer, created at the first bake and reused afterwards. The mesh returned
    // is therefore overwritten by the next bake of the same renderer.
    if (Buffers.size() != Renderers.size()) {
        Buffers.clear();
        for (size_t k = 0; k < Renderers.size(); ++k) Buffers.push_back(Engine::Mesh::Create());
    }
    std::vector<glm::vec3> p, n;
    // A skinned mesh is baked into model space; an unskinned one keeps its own space and its node.
    if (src.Skinned()) Model->Skin(r.source, pose, p, n, weights);
    else Model->Morph(r.source, weights, p, n);
    auto& baked = Buffers[i];
    baked->SetVertices(std::move(p));
    baked->SetNormals(std::move(n));
    // Deforming changes neither texture coordinates, colours nor triangles, but a new buffer
    // starts without them.
    baked->SetUVs(r.mesh->UVs());
    baked->SetColors(src.colours);
    baked->SetIndices(r.mesh->Indices(0));
    return baked;
}

// Draws submesh k of an imported model in the colour pass. Type 0 uses the renderer's own imported
// material; the other types draw with the shared "custom_model" material and hand it their values
// as globals, which have to be recorded before the draw.
void ViewModel::DrawColorImported(const ModelRenderer& r, const std::shared_ptr<Engine::Mesh>& mesh, int k,
                                  const glm::mat4& m, Engine::CommandBuffer& cmd) {
    auto data = Data();
    if (!data || !node_ || k >= static_cast<int>(r.materials.size())) return;
    const auto& d = *data;
    auto& mat = *r.materials[static_cast<size_t>(k)];
    const int type = Data::IntOf(d, "_material/_type");
    cmd.SetGlobalInt("_material", type);
    if (type == 0) {
        mat.SetFloat("_GlossMapScale", Data::FloatOf(d, "_material/_metallic"));
        cmd.DrawMesh(mesh, m, mat, k, 0);
        return;
    }
    // Not each prop has this parameter; where it is missing the global keeps its earlier value.
    if (d.GetParam("_material/_reflection"))
        cmd.SetGlobalFloat("_reflection", Data::FloatOf(d, "_material/_reflection"));
    cmd.SetGlobalFloat("_diffusion", Data::FloatOf(d, "_material/_diffusion", 0.0f));
    cmd.SetGlobalInt("_reflection_mode", Data::IntOf(d, "_material/_reflection_mode", 0));
    // Type 2 takes a cube map, type 1 a mat cap, and the remaining types a panorama. A picture
    // that is not found leaves its global untouched.
    if (type == 2) {
        if (auto cube = MaterialLook::Environment(Data::OptionOf(d, "_material/_environment_texture")))
            cmd.SetGlobalTexture("_cube", cube);
    } else if (type == 1) {
        if (auto tex = MaterialLook::MatCap(Data::OptionOf(d, "_material/_lighting_textures")))
            cmd.SetGlobalTexture("_mat_cap", tex);
    } else if (auto pano = MaterialLook::Panoramic(d.Get<Data::PEnum>("_material/_panoramic_texture").get())) {
        if (pano->texture) cmd.SetGlobalTexture("_panoramic_texture", pano->texture);
        cmd.SetGlobalInt("_panoramic_upside_down", pano->upsideDown ? 1 : 0);
    }
    // The model's own picture unless the picker names another layer's.
    const bool own = Data::FloatOf(d, "_material/_model_tex") == 0.0f;
    const auto main = mat.GetTexture("_MainTex");
    if (own && main) cmd.SetGlobalTexture("_model_tex", main);
    // 0 only when the model's own picture is wanted and it has none. Globals last beyond one draw,
    // so the flag is written either way, lest the previous renderer's value apply.
    cmd.SetGlobalInt("_has_model_tex", !own || main ? 1 : 0);
    // Reads back what ImportedMaterial stored, as the shared material knows nothing of this
    // renderer.
    cmd.SetGlobalInt("_has_vertex_color", mat.GetInt("_has_vertex_color", 0));
    cmd.SetGlobalVector("_color", mat.GetVector("_Color", glm::vec4(1.0f)));
    // The inverse of the layer's matrix, not of m: it leads from the world to the layer's space,
    // without the mesh's own fit and node. The light rotation, where the prop has one, is applied
    // after it.
    glm::mat4 w = glm::inverse(node_->GetWorldTransMat3D(node_->CCurTime));
    if (d.GetParam("_material/_light_direction"))
        w = ModelParams::LightRotation(Data::Vec3Of(d, "_material/_light_direction")) * w;
    cmd.SetGlobalMatrix("_WorldToObject", w);
    auto custom = RenderManager::GetMat("custom_model", "Quorvel/RenderCommand/");
    if (custom) cmd.DrawMesh(mesh, m, *custom, k, -1);
}

void ViewModel::Render3D(int mode) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto data = Data();
    if (!cmd || !node_ || !data) return;
    data->SetShader(Engine::RenderTargetIdentifier(node_->RT), *cmd);
    // Other kinds of node draw the colour pass directly with their renderers' materials.
    const bool imported = Logic::IsKind(node_, "Quorvel.Logic.NodeViewModelCustom");
    // The chosen clip moves the nodes, the bones and the morph weights alike.
    const int clip = PlayingClip();
    const float seconds = ClipTime(clip);
    // Empty without a model; the lookup by node further down is guarded by the same test of Model.
    const std::vector<glm::mat4> pose = Model ? Model->Pose(clip, seconds) : std::vector<glm::mat4>();
    // The floor of 1 avoids a division by zero. At 25 frames per second the previous matrix is
    // taken 0.04 before the current time.
    const float fps = std::max(ProjectConfig::Instance().FPS(), 1.0f);
    const glm::mat4 world = node_->GetWorldTransMat3D(node_->CCurTime);
    const glm::mat4 prevWorld = node_->GetWorldTransMat3D(node_->CCurTime - 1.0f / fps);
    for (size_t i = 0; i < Renderers.size(); ++i) {
        ModelRenderer& r = Renderers[i];
        if (!r.mesh || !r.active) continue;
        // These renderers are placed through the root transform split from the node's matrix and
        // are never baked. The rest use the node's matrix directly.
        if (!r.skinned && !r.hasMeshComponent) {
            ApplyToTransform(node_->CCurTime);
            const glm::mat4 m = RootMatrix() * r.localToWorld;
            for (size_t k = 0; k < r.materials.size(); ++k) {
                if (mode == kDepth) cmd->DrawMesh(r.mesh, m, *GlobalCamera::DepthMat(), static_cast<int>(k));
                else if (mode == kMotion)
                    cmd->DrawMesh(r.mesh, m, *GlobalCamera::MotionVectorMat(), static_cast<int>(k));
                else cmd->DrawMesh(r.mesh, m, *r.materials[k], static_cast<int>(k));
            }
            continue;
        }
        // Clears what an earlier renderer may have left in the root transform, which plays no part
        // in the matrices below.
        ResetTransform();
        std::shared_ptr<Engine::Mesh> mesh = Bake(i, clip, seconds, pose);
        // True only for a skinned mesh that Bake really deformed; an unskinned mesh with morphs
        // keeps its own space and needs no scale correction.
        const bool baked = r.skinned && mesh != r.mesh;
        glm::mat4 local = r.localToWorld;
        // Replaces the bind matrix stored by LoadModel with the node's place in the current pose,
        // so that clips move unskinned parts too.
        if (Model && r.source >= 0 && !r.skinned)
            local = Fit * pose[static_cast<size_t>(Model->meshes[static_cast<size_t>(r.source)].node)];
        // Both matrices share the same local part, so their difference is the layer's movement
        // between the two times.
        glm::mat4 m = world * local, p = prevWorld * local;
        if (baked) {
            m = m * GetBakeFixMat();
            p = p * GetBakeFixMat();
        }
        for (int k = 0; k < static_cast<int>(r.materials.size()); ++k) {
            if (mode == kDepth) {
                cmd->DrawMesh(mesh, m, *GlobalCamera::DepthMat(), k);
            } else if (mode == kMotion) {
                // The motion material gets both matrices as globals, so they are recorded ahead of
                // its draw.
                cmd->SetGlobalMatrix("_PreviousM", p);
                cmd->SetGlobalMatrix("_CurM", m);
                cmd->DrawMesh(mesh, m, *GlobalCamera::MotionVectorMat(), k);
            } else if (!imported) {
                cmd->DrawMesh(mesh, m, *r.materials[static_cast<size_t>(k)], k);
            } else {
                DrawColorImported(r, mesh, k, m, *cmd);
            }
        }
    }
}

// Prepares target, camera and time for a preview and must run before its draws. False means there
// is no command buffer and nothing was recorded.
bool ViewModel::ThumbnailSetUp(const Engine::RenderTargetIdentifier& target, float w, float h) {
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!cmd) return false;
    // The checker provider may be unset, so it is tested before being called, and its result is
    // tested again before use.
    if (auto checker = Data::ParamServices::Get().Tree.Checker ? Data::ParamServices::Get().Tree.Checker() : nullptr)
        cmd->SetGlobalTexture("_model_tex", checker);
    Engine::Camera cam = Camera;
    cam.orthographic = false;
    cam.orthographicSize = 1;
    // A height of 0 gives an aspect of 1 instead of a division by zero.
    cam.aspect = h > 0 ? w / h : 1.0f;
    // The target is bound first so that the viewport and the clear apply to it.
    cmd->SetRenderTarget(target);
    cmd->SetViewport(0, 0, Engine::SaturateToInt<int>(w), Engine::SaturateToInt<int>(h));
    cmd->SetViewProjectionMatrices(cam.WorldToCameraMatrix(), cam.ProjectionMatrix());
    cmd->ClearRenderTarget(true, true, glm::vec4(0.0f));
    cmd->SetGlobalVector("_WorldSpaceCameraPos", glm::vec4(cam.position, 0.0f));
    cmd->SetGlobalFloat("_cur_time", node_ ? node_->ToWorldTime(node_->CCurTime, true) : 0.0f);
    return true;
}

// Without preview the picture passes through unchanged. With it, the renderers are drawn with the
// meshes and matrices from loading, so the preview shows the model undeformed, whatever clip is
// chosen.
void ViewModel::RenderTo(bool preview, const Engine::RenderTargetIdentifier& source,
                         const Engine::RenderTargetIdentifier& target, float w, float h) {
    if (!preview) {
        Renderer::RenderCommand::Copy(source, target);
        return;
    }
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!cmd || !ThumbnailSetUp(target, w, h)) return;
    const glm::mat4 world = node_ ? node_->GetWorldTransMat3D(node_->CCurTime) : glm::mat4(1.0f);
    for (auto& r : Renderers) {
        if (!r.mesh) continue;
        // The root transform is refilled or reset for each renderer, since both kinds may stand
        // side by side in the list.
        if (!r.hasMeshComponent) ApplyToTransform(0);
        else ResetTransform();
        const glm::mat4 m = r.hasMeshComponent ? world * r.localToWorld : RootMatrix() * r.localToWorld;
        for (size_t k = 0; k < r.materials.size(); ++k) cmd->DrawMesh(r.mesh, m, *r.materials[k], static_cast<int>(k));
    }
}

} // namespace Quorvel::Models
