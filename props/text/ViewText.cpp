/*
 * Turns a text prop into a textured mesh and draws it, in 2D or as a layer in 3D. ResetFont loads
 * the face and builds the glyph atlas, ResetText fills it, and ResetMaterial binds its first page.
 * For a frame, UpdateText sets the text, look and layout, then bends and animates the vertices,
 * and Render2D or Render3D draws the result. The prop is held weakly, so methods lock it and cope
 * with its absence. The handle methods convert between viewport points, pixels and margins.
 */
#include "props/text/ViewText.h"

#include "model/ProjectConfig.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "engine/base/Text.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/textmesh/FontFace.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/draw/DataTimeEffect.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PText.h"
#include "props/text/DataText.h"
#include "props/text/TextAnimator.h"
#include "props/text/DataText2.h"
#include "props/text/DataTextAnimation.h"
#include "props/text/DataTextCircularWarp.h"
#include "props/text/DataTextCounter.h"
#include "props/text/DataTextPathWarp.h"
#include "props/text/TextParamRead.h"
#include "props/text/TextViewServices.h"
#include "render/GlobalCamera.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <filesystem>

namespace Quorvel::Text {

namespace fs = std::filesystem;
using Renderer::RenderManager;

namespace {
// The camera sits where a 60-degree view shows the whole 16 x 9 box at z = 0.
constexpr float kCameraDistance = 7.7942286f; // 4.5 / tan(30 degrees)

// Accepts one plain name, so joining it to a folder cannot lead elsewhere: "Roboto" passes, while
// "..", "a/b" and "C:x" fail.
bool SafeSegment(const std::string& s) {
    return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos &&
           s.find('\\') == std::string::npos && s.find(':') == std::string::npos;
}

// The first prop of exactly `kind` that is not switched off.
std::shared_ptr<Data::NData> ActiveProp(const Logic::Node& n, const char* kind, bool last) {
    if (!n.Props) return nullptr;
    std::shared_ptr<Data::NData> found;
    for (const auto& p : *n.Props)
        if (p && Logic::IsExactKind(p.get(), kind)) {
            found = p;
            if (!last) break;
        }
    // The hidden test applies to the prop that was picked: if it is hidden the result is null, and
    // no other prop of the kind is tried.
    return found && !found->Hided ? found : nullptr;
}
} // namespace

void ViewText::RegisterTemplate() {
    if (Engine::Templates::Has(kTemplate)) return;
    Engine::Templates::Register(kTemplate, [](Engine::SceneObject& root) {
        auto* view = root.AddComponent<ViewText>();
        view->Camera.position = {0.0f, 0.0f, -kCameraDistance};
        view->Camera.nearClip = 0.3f;
        view->Camera.farClip = 1000.0f;
        view->Camera.fieldOfView = 60.0f;
        auto* textObj = Engine::SceneObject::Create("Text", &root);
        view->Text = textObj->AddComponent<Engine::TextMesh>();
        view->Text->RectSize = {kBoxWidth, kBoxHeight};
        // Comes after Text is set, because ResetMaterial hands the new material to that component.
        view->ResetMaterial();
    });
}

Engine::FontAssetSettings ViewText::AtlasSettings(const std::string& quality, bool shadow) {
    Engine::FontAssetSettings s;
    const bool high = quality == "_High";
    s.samplingPointSize = high ? 200 : 71;
    // A shadow widens the padding at high quality alone: high with shadow gives 16, high without
    // it or another quality gives 9.
    s.padding = high && shadow ? 16 : 9;
    s.atlasWidth = s.atlasHeight = high ? 2048 : 1024;
    s.multiAtlas = true;
    return s;
}

ViewText::~ViewText() = default;

void ViewText::SetData(std::shared_ptr<Data::NData> data) { data_ = data; }

Logic::Node* ViewText::Layer() const {
    auto d = data_.lock();
    return d ? d->Layer() : nullptr;
}

void ViewText::RenderSize(int& w, int& h) {
    // At least 1 in each direction, as the camera aspect and the pixel conversions divide by these
    // sizes.
    w = std::max(1, ProjectConfig::Instance().ResWidth());
    h = std::max(1, ProjectConfig::Instance().ResHeight());
}

// ---------------------------------------------------------------- fonts

std::string ViewText::ResetFont(const std::string& path, bool redraw) {
    // Cleared for this load; it also tells the code below whether the app font has already been
    // chosen.
    fontMissing_ = false;
    std::string file;
    // A path is either a font file name in the user's folder or a built-in "Folder/Name" such as
    // "English/Roboto".
    const bool userFont = Engine::FontFace::IsFontFileName(path);
    auto fallBack = [&](const std::string& shown, const char* title = "_font_missing_title") {
        TextViewServices::Get().ShowInfo(Extension::LocString(title), shown, "_ok");
        fontMissing_ = true;
        file = (fs::path(Env::FontDir()) / "Chinese" / "NotoSansSC.ttf").string();
    };
    if (userFont) {
        // A saved name may come from a shared project: only a bare file name is looked up.
        std::string candidate = (fs::path(Env::CustomFontDir()) / path).string();
        if (Env::IsWindows()) std::replace(candidate.begin(), candidate.end(), '/', '\\');
        if (Env::IsMac()) std::replace(candidate.begin(), candidate.end(), '\\', '/');
        std::error_code ec;
        // The error_code form makes a failed disk query count as not found instead of throwing.
        if (SafeSegment(path) && fs::is_regular_file(candidate, ec)) {
            file = candidate;
        } else {
            // The second place to look is the open project's own font folder; with no project open
            // the path stays empty and the lookup is skipped.
            const std::string project = OpenProject::Current().Root ? [] {
                auto s = OpenProject::Current().Root->GetProp<Data::DataProjectSetting>();
                return s ? s->ProjectPath() : std::string();
            }() : std::string();
            const fs::path second = fs::path(project) / Env::LocalFontFolderName / fs::path(candidate).filename();
            if (SafeSegment(path) && !project.empty() && fs::is_regular_file(second, ec)) file = second.string();
            else fallBack(candidate);
        }
    } else {
        // "English/Roboto" becomes English/Roboto.ttf under the font folder. Its existence is not
        // tested here; a load that yields null is handled below.
        const auto parts = Engine::SplitText(path, '/');
        if (parts.size() == 2 && SafeSegment(parts[0]) && SafeSegment(parts[1]))
            file = (fs::path(Env::FontDir()) / (path + ".ttf")).string();
        else fallBack((fs::path(Env::FontDir()) / path).string());
    }

    // Must precede the load: ReleaseAsset also drops customFont_, so calling it later would
    // discard the new face.
    ReleaseAsset();
    customFont_ = Engine::FontFace::Load(file);
    // A damaged file is said as such, and the app font draws as it does for a missing one.
    if (!customFont_ && !fontMissing_) {
        // Reached only while fontMissing_ is false; once it is true, `file` is already the app
        // font and loading it again would gain nothing.
        fallBack(file, "_font_unreadable_title");
        customFont_ = Engine::FontFace::Load(file);
    }
    auto data = data_.lock();
    std::string quality;
    bool shadow = false;
    if (data) {
        // The atlas is built from these two values, so they are read before it is created; without
        // a prop the standard settings apply.
        if (auto q = data->Get<Data::PEnum>("_render_quality")) quality = q->GetEnumStr();
        if (auto s = data->Get<Data::PBool>("_style/_shadow/_enable")) shadow = s->Boolean();
    }
    fontAsset_ = customFont_ ? Engine::FontAsset::Create(customFont_, AtlasSettings(quality, shadow)) : nullptr;
    if (Text) Text->font = fontAsset_;
    ResetText(redraw);
    return file;
}

void ViewText::ResetText(bool redraw) {
    auto data = data_.lock();
    std::string text;
    try {
        auto p = data ? data->Get<Data::PText>("_text") : nullptr;
        if (p) {
            p->UpdateText();
            text = p->Text;
        }
        // A full atlas jumps to the log line and skips the missing-character check; the material
        // and the redraw below still follow.
        if (fontAsset_ && !fontAsset_->TryAddCharacters(text)) throw std::runtime_error("atlas full");
        CheckMissingCharacters();
    } catch (const std::exception&) {
        Engine::Log::Warning("can't add characters, maybe texture altlas size is not enough?" + text);
    }
    ResetMaterial();
    if (redraw)
        if (auto* n = Layer()) n->Draw(-1, true);
}

// Starts from a fresh material, so the fill and style set on the old one are gone until UpdateText
// writes them again.
void ViewText::ResetMaterial() {
    mat_ = Engine::Material::Create("Quorvel/Text/distance_field");
    if (fontAsset_ && fontAsset_->PageCount() > 0) mat_->SetTexture("_MainTex", fontAsset_->PageTexture(0));
    if (Text) Text->fontMaterial = mat_;
}

void ViewText::CheckMissingCharacters() {
    try {
        auto data = std::dynamic_pointer_cast<Data::DataText2>(data_.lock());
        if (!data) return;
        // Listed whether or not the prop's row shows: a project or template opened with such text
        // warns in the row once it is shown, as typing the text does.
        auto text = data->Get<Data::PText>("_text");
        const std::string missing = fontAsset_ && text ? fontAsset_->MissingCharacters(text->Text) : "";
        data->MissingCharacters = missing;
        auto& services = TextViewServices::Get();
        if (!services.HasVisibleRow(*data)) return;
        if (missing.empty()) services.ShowWarning(*data, Extension::LocString("_text_animation_tips"), 80.0f, 0);
        else
            services.ShowWarning(*data, Extension::LocString("_info_font_character_missing") + "【" + missing + "】",
                                 80.0f, 1);
    } catch (const std::exception&) {
        // The panel's warning is a courtesy; the text still draws.
    }
}

void ViewText::ReleaseAsset() {
    if (fontAsset_) fontAsset_->Destroy();
    fontAsset_.reset();
    if (Text) Text->font.reset();
    customFont_.reset();
    meshBuffer_.clear();
    // Pointers to the members, so reset() empties the members themselves; an effect is told of its
    // removal before it is released.
    for (auto* effect : {&glow_, &glitch_, &dirBlur_})
        if (*effect) {
            (*effect)->OnAddedOrRemoved(false);
            effect->reset();
        }
}

// ---------------------------------------------------------------- per-frame text

void ViewText::ApplyMargins(const Data::NData& data, float time) {
    // The vector's order is left, top, right, bottom in x, y, z, w, which EdgePoint and SetHandle
    // rely on.
    Text->margin = {FloatAt(data, "_margin/_margin_left", time, 0.0f), FloatAt(data, "_margin/_margin_top", time, 0.0f),
                    FloatAt(data, "_margin/_margin_right", time, 0.0f),
                    FloatAt(data, "_margin/_margin_bottom", time, 0.0f)};
}

// Puts the prop's margins at the layer's current time back into Text, replacing what SetHandle
// wrote there, without rebuilding the mesh.
void ViewText::ReadMargins() {
    auto data = data_.lock();
    Logic::Node* node = Layer();
    if (data && Text && node) ApplyMargins(*data, node->CCurTime);
}

void ViewText::UpdateText(float time, std::vector<TextPipe>* pipes) {
    // Cleared before the early returns, so a caller does not read the last frame's characters when
    // there is nothing to update.
    if (pipes) pipes->clear();
    auto data = data_.lock();
    if (!data || !Text) return;
    if (dynamic_cast<Data::DataText2*>(data.get()) || dynamic_cast<Data::DataText*>(data.get()))
        UpdateText2(*data, time, pipes);
}

void ViewText::UpdateText2(Data::NData& data, float time, std::vector<TextPipe>* pipes) {
    auto* legacy = dynamic_cast<Data::DataText*>(&data);
    Logic::Node* node = Layer();
    const bool is3D = node && node->Is3DPipeline();
    // Render3D divides this scale out again when it maps the picture to the layer plane, so both
    // must use kScale3D.
    if (auto* obj = Text->Owner()) obj->SetLocalScale(glm::vec3(is3D ? kScale3D : 1.0f));

    std::string text;
    auto counter = node ? std::dynamic_pointer_cast<Data::DataTextCounter>(
                              ActiveProp(*node, "Quorvel.Data.DataTextCounter", false))
                        : nullptr;
    // An active counter replaces the typed text; "_text" is read only without one.
    if (counter) text = counter->CounterText(time);
    else if (auto p = data.Get<Data::PText>("_text")) {
        p->UpdateText();
        text = p->Text;
    }
    Text->text = text;
    // Repeated on each update because a counter can bring in characters that ResetText has not
    // added. A failure is logged and drawing goes on.
    if (fontAsset_ && !fontAsset_->TryAddCharacters(text))
        Engine::Log::Warning("can't add characters, maybe texture altlas size is not enough?" + text);

    // Props without the key in the margin list are read from the top level instead; the font style
    // below does the same.
    const std::string alignKey = data.GetParam("_margin/_text_alignment") ? "_margin/_text_alignment"
                                                                          : "_text_alignment";
    // A missing key gives -1, which fails the range test, so the component keeps its present
    // alignment.
    const int align = Data::TruncToInt(FloatAt(data, alignKey, time, -1.0f));
    if (align >= 0 && align <= 3) Text->alignment = static_cast<Engine::TextAlignment>(align);
    Text->characterSpacing = FloatAt(data, "_spacing", time, 0.0f);
    const std::string styleKey = data.GetParam("_style/_font_style") ? "_style/_font_style" : "_font_style";
    const int style = Data::TruncToInt(FloatAt(data, styleKey, time, -1.0f));
    if (style >= 0 && style <= 4) Text->fontStyle = static_cast<Engine::TextFontStyle>(style);
    ApplyMargins(data, time);
    Text->fontSize = FloatAt(data, "_font_size", time, 0.5f) * kFontScale;

    // Fill: the corner colours of the vertex gradient, or white under a layer's picture.
    Text->enableVertexGradient = true;
    // Undoes a picture fill from an earlier update, since the material is kept between frames.
    if (mat_) mat_->SetInt("_fill_texture", -1);
    const int fill = Data::TruncToInt(FloatAt(data, "_text_fill/_type", time, 0.0f));
    auto& g = Text->colorGradient; // TL, TR, BL, BR
    if (legacy) {
        // First-generation fill: the face colour goes through the material, the gradient through
        // the vertex corners.
        const bool gradient = Data::TruncToInt(FloatAt(data, "_text_fill/_gradient_enabled", time, 0.0f)) > 0;
        const glm::vec4 c1 = ColorAt(data, "_text_fill/_gradient_color1", time);
        const glm::vec4 c2 = ColorAt(data, "_text_fill/_gradient_color2", time);
        // Without a gradient the corners are white. Axis 0 runs left to right: {c1, c2, c1, c2}
        // puts c1 on both left corners. Another axis value runs top to bottom, with c1 on both top
        // corners.
        if (!gradient) g.fill(glm::vec4(1.0f));
        else if (Data::TruncToInt(FloatAt(data, "_text_fill/_gradient_axis", time, 0.0f)) == 0) g = {c1, c2, c1, c2};
        else g = {c1, c1, c2, c2};
    } else if (fill == 0) {
        g.fill(ColorAt(data, "_text_fill/_fill_color", time));
    } else if (fill == 1) {
        const glm::vec4 c1 = ColorAt(data, "_text_fill/_gradient_color1", time);
        const glm::vec4 c2 = ColorAt(data, "_text_fill/_gradient_color2", time);
        if (Data::TruncToInt(FloatAt(data, "_text_fill/_gradient_axis", time, 0.0f)) == 0) g = {c1, c2, c1, c2};
        else g = {c1, c1, c2, c2};
    } else {
        g.fill(glm::vec4(1.0f));
        auto picker = data.Get<Data::PEnum>("_text_fill/_texture");
        // With no picked texture the material's own "_source_rt" is left alone; BeginDraw and
        // Render3D can bind a global texture of that name.
        if (mat_) {
            if (auto tex = picker ? picker->GetPickedTexture() : nullptr) mat_->SetTexture("_source_rt", tex);
            mat_->SetInt("_fill_texture", 1);
        }
    }

    // The warps and animators below move vertices of the layout built here, so the rebuild must
    // come first; after them it would wipe their changes.
    Text->ForceMeshUpdate();
    if (mat_) {
        if (legacy) legacy->ApplyToMaterial(*mat_, time, is3D);
        else static_cast<Data::DataText2&>(data).ApplyToMaterial(*mat_, time, is3D);
    }

    if (!node) return;
    if (legacy) {
        const int type = Data::TruncToInt(FloatAt(data, "_text_animation/_animation_type", time, 0.0f));
        if (type == 0 || type == 8) return;
        const auto param = legacy->ToTextAnimatorParam();
        TextAnimator::Update(time, *Text, param ? &*param : nullptr);
        Text->UpdateVertexData();
        return;
    }
    Engine::TextInfo& layout = Text->Info();
    bool modified = false;
    std::vector<int> unplaced;
    // The order matters: the path places characters first, the ring then works on the moved
    // layout, and the animation goes over both.
    if (auto warp = std::dynamic_pointer_cast<Data::DataTextPathWarp>(
            ActiveProp(*node, "Quorvel.Data.DataTextPathWarp", false))) {
        if (auto list = warp->UpdatePath(layout)) unplaced = std::move(*list);
        modified = true;
    }
    if (auto ring = std::dynamic_pointer_cast<Data::DataTextCircularWarp>(
            ActiveProp(*node, "Quorvel.Data.DataTextCircularWarp", false))) {
        ring->UpdateCircular(layout);
        modified = true;
    }
    if (auto anim = std::dynamic_pointer_cast<Data::DataTextAnimation>(
            ActiveProp(*node, "Quorvel.Data.DataTextAnimation", true))) {
        std::vector<TextPipe> made;
        anim->UpdateAnimations(*Text, layout, made);
        if (pipes) *pipes = std::move(made);
        modified = true;
    }
    // After the animation, so it cannot show a character the path has no place for.
    for (int i : unplaced) {
        // Quad sets v0 to the first of the character's four vertices; a null mesh means there is
        // no quad to hide.
        int v0 = 0;
        if (auto* mesh = layout.Quad(i, v0))
            for (int k = 0; k < 4; ++k) mesh->colors32[static_cast<size_t>(v0 + k)] = glm::u8vec4(0);
    }
    // Every sub-mesh goes up (positions, colours and texture coordinates), not only the first page.
    if (modified) Text->UpdateVertexData();
}

// ---------------------------------------------------------------- drawing

void ViewText::DrawMesh(Engine::CommandBuffer& cmd, const std::shared_ptr<Engine::Mesh>& mesh,
                        const glm::mat4& m) const {
    for (int k = 0; k < mesh->SubMeshCount(); ++k) {
        // A sub-mesh without indices has nothing to draw; k picks both the sub-mesh and the
        // material of its atlas page.
        if (mesh->Indices(k).empty()) continue;
        if (auto mat = Text->PageMaterial(k)) cmd.DrawMesh(mesh, m, *mat, k);
    }
}

void ViewText::Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) {
    Logic::Node* node = Layer();
    // A 3D layer is drawn by Render3D, so here the picture passes through unchanged unless the
    // layer asks for 2D rendering.
    if (node && node->Is3DPipeline() && !node->Render2DIn3D()) {
        Renderer::RenderCommand::Copy(source, target);
        return;
    }
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!Text || !Text->GetMesh() || !cmd) return;
    auto data = data_.lock();
    const float time = node ? node->CCurTime : 0.0f;

    std::shared_ptr<Engine::Mesh> drawn = Text->GetMesh();
    drawSource_ = source;
    if (std::dynamic_pointer_cast<Data::DataText2>(data)) {
        auto anim = node ? ActiveProp(*node, "Quorvel.Data.DataTextAnimation", false) : nullptr;
        const float effect = anim ? FloatAt(*anim, "_effect2", time, 0.0f) : 0.0f;
        // An effect draws by itself into the target cleared here. If RenderEffects returns false,
        // control falls through to the plain drawing, which updates the text and clears again.
        if (effect != 0.0f) {
            Renderer::RenderCommand::Clear(target);
            BeginDraw(*cmd, source, target, false);
            const glm::mat4 m = Text->Owner() ? Text->Owner()->LocalToWorldMatrix() : glm::mat4(1.0f);
            if (RenderEffects(Data::TruncToInt(effect), m, *anim, target)) return;
        }
        UpdateText(time);
        if (effect == 0.0f && node) {
            std::shared_ptr<Data::DataTimeEffect> timeEffect;
            for (const auto& p : *node->Props)
                if ((timeEffect = std::dynamic_pointer_cast<Data::DataTimeEffect>(p))) break;
            if (timeEffect) {
                // Each shifted frame keeps its own copy until the time effect lets its resources go.
                auto copy = Engine::Mesh::Create();
                CopyToMesh(*copy);
                timeEffect->AddCustomResource(copy);
                drawn = copy;
            }
        }
    } else {
        UpdateText(time);
    }
    BeginDraw(*cmd, source, target, true);
    DrawMesh(*cmd, drawn, Text->Owner() ? Text->Owner()->LocalToWorldMatrix() : glm::mat4(1.0f));
}

Engine::Camera ViewText::PictureCamera(int w, int h) const {
    Engine::Camera cam = Camera;
    cam.orthographic = false;
    cam.fieldOfView = 60.0f;
    cam.aspect = static_cast<float>(w) / static_cast<float>(h);
    return cam;
}

glm::mat4 ViewText::PictureToLayerPlane(const glm::mat4& model) const {
    int w = 0, h = 0;
    RenderSize(w, h);
    const glm::mat4 toClip = PictureCamera(w, h).ProjectionMatrix() * Camera.WorldToCameraMatrix() * model;
    return Renderer::GlobalCamera::PictureToLayerPlane(toClip, w, h);
}

void ViewText::BeginDraw(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                         const Engine::RenderTargetIdentifier& target, bool clear) const {
    int w = 0, h = 0;
    RenderSize(w, h);
    const Engine::Camera cam = PictureCamera(w, h);
    cmd.SetRenderTarget(target);
    // The effect path passes false because Render2D has already cleared the target.
    if (clear) cmd.ClearRenderTarget(true, true, glm::vec4(0.0f));
    cmd.SetViewport(0, 0, w, h);
    cmd.SetViewProjectionMatrices(Camera.WorldToCameraMatrix(), cam.ProjectionMatrix());
    cmd.SetGlobalVector("_WorldSpaceCameraPos", glm::vec4(Camera.position, 0.0f));
    // Holds width, height and one plus the reciprocal of each: a width of 1920 gives about
    // 1.00052.
    cmd.SetGlobalVector("_ScreenParams",
                        glm::vec4(static_cast<float>(w), static_cast<float>(h), 1.0f + 1.0f / static_cast<float>(w),
                                  1.0f + 1.0f / static_cast<float>(h)));
    cmd.SetGlobalTexture("_source_rt", source);
}

void ViewText::Render3D(int mode) {
    Logic::Node* node = Layer();
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!node || !Text || !cmd) return;
    const float t = node->CCurTime;
    UpdateText(t);
    // The 2D picture is drawn at the text object's full scale, not at the half it takes in 3D.
    const glm::mat4 own = Text->Owner() ? Text->Owner()->LocalToWorldMatrix() : glm::mat4(1.0f);
    // The model matrix already holds the 3D scale; scaling by its inverse, 2 for a scale of one
    // half, restores the full-size picture before it is mapped to the layer plane.
    const glm::mat4 local = PictureToLayerPlane(own * glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / kScale3D)));
    const glm::mat4 m = node->GetWorldTransMat3D(t) * local;
    const auto mesh = Text->GetMesh();
    // The depth and motion passes use one material for all sub-meshes, unlike DrawMesh, which
    // takes one per atlas page.
    auto drawWith = [&](const std::shared_ptr<Engine::Material>& mat) {
        if (!mat) return;
        for (int k = 0; k < mesh->SubMeshCount(); ++k)
            if (!mesh->Indices(k).empty()) cmd->DrawMesh(mesh, m, *mat, k);
    };
    // Mode 2 draws depth, 1 draws motion vectors, and other values draw the visible text.
    switch (mode) {
    case 2: drawWith(Renderer::GlobalCamera::DepthMat()); break;
    case 1: {
        // One frame back, which is 0.04 seconds at 25 FPS. The same `local` serves both matrices,
        // so the vectors show the layer's movement and not that of single characters.
        const glm::mat4 previous = node->GetWorldTransMat3D(t - 1.0f / ProjectConfig::Instance().FPS()) * local;
        cmd->SetGlobalMatrix("_PreviousM", previous);
        cmd->SetGlobalMatrix("_CurM", m);
        drawWith(Renderer::GlobalCamera::MotionVectorMat());
        break;
    }
    default:
        if (node->RT) cmd->SetGlobalTexture("_source_rt", node->RT);
        DrawMesh(*cmd, mesh, m);
        break;
    }
}

void ViewText::CopyToMesh(Engine::Mesh& m) const {
    m.Clear();
    if (!Text || !Text->GetMesh()) return;
    const Engine::Mesh& src = *Text->GetMesh();
    m.SetVertices(src.Vertices());
    m.SetColors(src.Colors());
    m.SetUVs(src.UVs());
    m.SetNormals(src.Normals());
    m.SetTangents(src.Tangents());
    // The count is set before the indices, so slot k exists when it is filled.
    m.SetSubMeshCount(src.SubMeshCount());
    for (int k = 0; k < src.SubMeshCount(); ++k) m.SetIndices(src.Indices(k), k);
}

// ---------------------------------------------------------------- handles

glm::vec3 ViewText::RTToWorld(float x, float y) const {
    int w = 0, h = 0;
    RenderSize(w, h);
    // The half height follows from the render size so that pixels stay square. WorldToRT must
    // build the same matrix, or the two would no longer be inverses.
    const float halfW = CameraOrthoWidth * 0.5f, halfH = halfW * static_cast<float>(h) / static_cast<float>(w);
    const glm::mat4 vp = glm::ortho(-halfW, halfW, -halfH, halfH, 0.3f, 1000.0f) * Camera.WorldToCameraMatrix();
    // Maps 0..w to -1..1: with w = 1920, x = 480 gives -0.5. The depth is of no interest, as the
    // returned z is 0.
    const glm::vec4 ndc(x / static_cast<float>(w) * 2.0f - 1.0f, y / static_cast<float>(h) * 2.0f - 1.0f, 0.0f, 1.0f);
    const glm::vec4 world = glm::inverse(vp) * ndc;
    return {world.x / world.w, world.y / world.w, 0.0f};
}

glm::vec3 ViewText::WorldToRT(const glm::vec3& p) const {
    int w = 0, h = 0;
    RenderSize(w, h);
    const float halfW = CameraOrthoWidth * 0.5f, halfH = halfW * static_cast<float>(h) / static_cast<float>(w);
    const glm::mat4 vp = glm::ortho(-halfW, halfW, -halfH, halfH, 0.3f, 1000.0f) * Camera.WorldToCameraMatrix();
    const glm::vec4 clip = vp * glm::vec4(p, 1.0f);
    if (clip.w == 0.0f) return glm::vec3(0.0f);
    // The reverse of the mapping in RTToWorld: -0.5 becomes 480 for w = 1920. The returned z is
    // the input's world z, not a depth.
    return {(clip.x / clip.w + 1.0f) * 0.5f * static_cast<float>(w),
            (clip.y / clip.w + 1.0f) * 0.5f * static_cast<float>(h), p.z};
}

glm::vec3 ViewText::EdgePoint(int handle) const {
    if (!Text) return glm::vec3(0.0f);
    const auto c = Text->WorldCorners(); // BL, TL, TR, BR
    const glm::vec3 s = Text->LossyScale();
    // Margins are in the component's own units, so they take its scale to match the world corners:
    // a margin of 2 at scale 0.5 moves the edge by 1.
    const float l = Text->margin.x * s.x, t = Text->margin.y * s.y, r = Text->margin.z * s.x, b = Text->margin.w * s.y;
    auto off = [&](float x, float y) { return Text->TransformDirection(glm::vec3(x, y, 0.0f)); };
    const glm::vec3 bl = c[0] + off(l, b), tl = c[1] + off(l, -t), tr = c[2] + off(-r, -t), br = c[3] + off(-r, b);
    // Handles run 0 left, 1 top, 2 right and, for other values, bottom; SetHandle uses the same
    // numbers.
    switch (handle) {
    case 0: return (bl + tl) * 0.5f;
    case 1: return (tr + tl) * 0.5f;
    case 2: return (tr + br) * 0.5f;
    default: return (bl + br) * 0.5f;
    }
}

glm::vec2 ViewText::HandlePoint(int handle) const {
    const glm::vec3 p = EdgePoint(handle); // already in world space
    Logic::Node* node = Layer();
    int w = 0, h = 0;
    RenderSize(w, h);
    if (node && node->Is3DPipeline()) {
        const glm::vec3 world = glm::vec3(node->GetWorldTransMat3D(node->CCurTime) * glm::vec4(p, 1.0f));
        auto& size = Logic::NodeServices::Get().ViewportSize;
        return Renderer::GlobalCamera::World2View(world, w, h, size ? size() : glm::vec2(1.0f));
    }
    // In 2D the pixel is divided by the render size and then passed to DeNormalizePoint, the
    // reverse of the steps in SetHandle.
    const glm::vec3 px = WorldToRT(p);
    return Logic::NodeServices::Get().DeNormalizePoint(
        glm::vec2(px.x / static_cast<float>(w), px.y / static_cast<float>(h)));
}

void ViewText::SetHandle(int handle, glm::vec2 p) {
    if (!Text) return;
    int w = 0, h = 0;
    RenderSize(w, h);
    const glm::vec2 n = Logic::NodeServices::Get().NormalizePoint(p);
    const glm::vec3 world = RTToWorld(n.x * static_cast<float>(w), n.y * static_cast<float>(h));
    const float bw = Text->RectSize.x, bh = Text->RectSize.y;
    // The box is taken as centred on the origin, so a margin is the distance from its edge: with
    // width 16, world.x = -6 gives a left margin of 2. The result stays in Text; the prop is not
    // written here.
    switch (handle) {
    case 0: Text->margin.x = world.x + bw / 2.0f; break;
    case 1: Text->margin.y = bh / 2.0f - world.y; break;
    case 2: Text->margin.z = bw / 2.0f - world.x; break;
    default: Text->margin.w = world.y + bh / 2.0f; break;
    }
}

} // namespace Quorvel::Text
