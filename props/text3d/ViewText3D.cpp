#include "props/text3d/ViewText3D.h"

#include "core/Config.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "engine/mesh/Mesh.h"
#include "engine/gpu/CubeTexture.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/textmesh/FontFace.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/draw/DataTexSource.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PText.h"
#include "props/mesh/MaterialLook.h"
#include "props/text/TextViewServices.h"
#include "props/text/extrudo/ExtrudoFont.h"
#include "props/text/extrudo/ExtrudoGlyphBuilder.h"
#include "props/text/extrudo/ExtrudoLayouter.h"
#include "props/text/extrudo/Typeface.h"
#include "props/text/extrudo/Utf16.h"
#include "props/text3d/DataText3D.h"
#include "render/GlobalCamera.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Quorvel::Text3D {

namespace fs = std::filesystem;
using namespace Halvane::Extrudo;
using Renderer::RenderManager;

namespace {
constexpr float kDegPerTurn = 360.0f;

// A font name from a project file: a bare file name, or "Category/Name" without ".." parts.
bool SafeFontName(const std::string& s, bool fileOnly) {
    if (s.empty() || s.find('\\') != std::string::npos || s.find(':') != std::string::npos) return false;
    const size_t slash = s.find('/');
    if (fileOnly && slash != std::string::npos) return false;
    if (slash != std::string::npos && s.find('/', slash + 1) != std::string::npos) return false;
    for (const std::string& part :
         {s.substr(0, slash), slash == std::string::npos ? std::string("x") : s.substr(slash + 1)})
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

int Trunc(float v) { return Engine::SaturateToInt<int>(std::trunc(v)); }

float FloatAt(const Data::NData& d, const std::string& key, float time, float fallback) {
    auto p = std::dynamic_pointer_cast<Data::AnimParam>(d.GetParam(key));
    return p ? p->Eval(time) : fallback;
}

glm::vec4 ColorAt(const Data::NData& d, const std::string& key, float time) {
    auto p = std::dynamic_pointer_cast<Data::PColor>(d.GetParam(key));
    const Data::Color c = p ? p->EvalColor(time) : Data::Color::White();
    return {c.r, c.g, c.b, c.a};
}

// The first prop of exactly `kind`, when it is shown.
std::shared_ptr<Data::NData> ShownProp(const Logic::Node& n, const char* kind) {
    if (!n.Props) return nullptr;
    for (const auto& p : *n.Props)
        if (p && Logic::IsExactKind(p.get(), kind)) return p->Hided ? nullptr : p;
    return nullptr;
}
} // namespace

void ViewText3D::RegisterTemplate() {
    if (Engine::Templates::Has(kTemplate)) return;
    Engine::Templates::Register(kTemplate, [](Engine::SceneObject& root) { root.AddComponent<ViewText3D>(); });
}

ViewText3D::ViewText3D()
    : LayoutParameter(std::make_shared<ExtrudoLayoutParameter>()),
      MeshParameter(std::make_shared<ExtrudoMeshParameter>()) {}

ViewText3D::~ViewText3D() { ReleaseAsset(); }

void ViewText3D::SetData(const std::shared_ptr<Data::NData>& data) {
    data_ = std::dynamic_pointer_cast<Data::DataText3D>(data);
}

Logic::Node* ViewText3D::Layer() const {
    auto d = data_.lock();
    return d ? d->Layer() : nullptr;
}

// ---------------------------------------------------------------- fonts

std::string ViewText3D::ResetFont(const std::string& path, bool) {
    auto& services = Text::TextViewServices::Get();
    auto missing = [&](const std::string& shown, const char* title = "_font_missing_title") {
        if (services.ShowInfo) services.ShowInfo(Extension::LocString(title), shown, "_ok");
    };
    std::error_code ec;
    std::string candidate;
    const bool userFont = Engine::FontFace::IsFontFileName(path);
    if (userFont) {
        candidate = (fs::path(Env::CustomFontDir()) / path).string();
        if (Env::IsMac()) std::replace(candidate.begin(), candidate.end(), '\\', '/');
        // The name may come from a shared project: only a bare file name is looked up.
        const bool safe = SafeFontName(path, true);
        if (!safe || !fs::is_regular_file(candidate, ec)) {
            std::string project;
            if (OpenProject::Current().Root)
                if (auto s = OpenProject::Current().Root->GetProp<Data::DataProjectSetting>())
                    project = s->ProjectPath();
            const fs::path second = fs::path(project) / Env::LocalFontFolderName / fs::path(candidate).filename();
            if (safe && !project.empty() && fs::is_regular_file(second, ec)) candidate = second.string();
            else {
                missing(candidate);
                return "";
            }
        }
    } else {
        candidate = (fs::path(Env::FontDir()) / (path + ".ttf")).string();
        if (!SafeFontName(path, false) || !fs::is_regular_file(candidate, ec)) {
            missing(candidate);
            return "";
        }
    }
    auto face = Typeface::LoadFromFile(candidate);
    if (!face) {
        missing(candidate, "_font_unreadable_title"); // said, and the previous font stays
        return "";
    }
    font_ = std::make_shared<ExtrudoFont>(face);
    return candidate;
}

// ---------------------------------------------------------------- building

std::string ViewText3D::CounterText(float start, float end, float progress, bool padZero) {
    const int s = Trunc(start), e = Trunc(end);
    const float p = std::clamp(progress, 0.0f, 1.0f);
    const int value = Trunc(static_cast<float>(s) + p * static_cast<float>(e - s));
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    const std::string sign = value < 0 ? "-" : "";
    const size_t width = std::to_string(e).size();
    if (padZero && sign.size() + digits.size() < width) digits.insert(0, width - sign.size() - digits.size(), '0');
    return sign + digits;
}

std::u16string ViewText3D::CurrentText() const { return MeshParameter->Text(); }

void ViewText3D::ClearMeshes() { meshes_.clear(); }

bool ViewText3D::Rebuild() {
    if (!font_) {
        Engine::Log::Error("no font!");
        return false;
    }
    auto data = data_.lock();
    if (!data) return false;
    Logic::Node* node = Layer();
    const float t = node ? node->CCurTime : 0.0f;
    const Data::NData& d = *data;

    std::string text;
    if (auto counter = node ? ShownProp(*node, "Quorvel.Data.DataTextCounter") : nullptr) {
        auto pad = std::dynamic_pointer_cast<Data::AnimParam>(counter->GetParam("_counter_padzero"));
        text = CounterText(FloatAt(*counter, "_counter_start", t, 0.0f), FloatAt(*counter, "_counter_end", t, 0.0f),
                           FloatAt(*counter, "_counter_progress", t, 0.0f), pad && Trunc(pad->Eval(t)) > 0);
    } else if (auto p = data->Get<Data::PText>("_text")) {
        p->UpdateText();
        text = p->Text;
    }

    MeshParameter->SetText(Utf8ToUtf16(text));
    MeshParameter->SetDepth(FloatAt(d, "_depth", t, 0.5f));
    LayoutParameter->SetSize(1.0f);
    LayoutParameter->SetGlyphSpacing(FloatAt(d, "_spacing", t, 0.0f));
    MeshParameter->SetBevel(FloatAt(d, "_bevel/_bevel", t, 0.0f) * 0.5f);
    MeshParameter->SetBevelStyle(
        static_cast<BevelStyle>(std::clamp(Trunc(FloatAt(d, "_bevel/_bevel_style", t, 0.0f)), 0, 4)));
    MeshParameter->SetHasBackface(true);
    MeshParameter->SetResolution(0.01f);
    MeshParameter->SetUseFaceUVs(false);
    MeshParameter->SetGenerateTangents(false);
    MeshParameter->SetFontName("Roboto.ttf");
    LayoutParameter->SetMajor(static_cast<Align>(std::clamp(Trunc(FloatAt(d, "_text_alignment", t, 1.0f)) + 1, 1, 4)));
    LayoutParameter->SetMinor(Align::Center);
    LayoutParameter->SetOrientationCircular(FloatAt(d, "_circular/_enable", t, 0.0f) > 0.0f);
    LayoutParameter->SetCircleRadius(FloatAt(d, "_circular/_radius", t, 2.0f));
    LayoutParameter->SetStartRadius(FloatAt(d, "_circular/_start_angle", t, 0.0f));
    LayoutParameter->SetEndRadius(FloatAt(d, "_circular/_end_angle", t, 360.0f));
    LayoutParameter->SetIsHorizontal(d.GetParam("_layout") ? Trunc(FloatAt(d, "_layout", t, 0.0f)) == 0 : true);

    trans_.clear();
    ClearMeshes();
    try {
        ExtrudoLayouter layouter(Owner(), LayoutParameter, MeshParameter->Depth());
        layouter.Layout(MeshParameter->Text(), trans_, *font_, false);
        font_->SetGlyphMeshAttributesHash(std::make_shared<GlyphMeshCache>());
        ExtrudoGlyphBuilder builder(MeshParameter, font_);
        meshes_ = builder.AddGlyphMeshs(trans_, LayoutParameter->Size());
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("3D text glyphs were not built: ") + e.what());
        ClearMeshes();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- drawing

void ViewText3D::Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) {
    Renderer::RenderCommand::Copy(source, target);
}


void ViewText3D::Render3D(int mode) {
    const bool built = Rebuild();
    if (mode != static_cast<int>(ERenderMode::Color) || !built) return;
    auto data = data_.lock();
    auto cmd = RenderManager::SharedCommandBuffer;
    Logic::Node* node = Layer();
    if (!data || !cmd) return;
    const float t = node ? node->CCurTime : 0.0f;
    const Data::NData& d = *data;
    if (node && node->RT) cmd->SetGlobalTexture("_source_rt", node->RT);

    const Data::TextInfo3D info = data->UpdateAnimation(trans_);

    const bool legacy = d.GetParam("_reflection") != nullptr;
    const std::string root = legacy ? "" : "_material/";
    const float diffusion = legacy ? 0.0f : FloatAt(d, "_material/_diffusion", t, 0.2f);
    const int kind = Trunc(FloatAt(d, legacy ? "_material" : "_material/_type", t, 0.0f));
    cmd->SetGlobalFloat("_diffusion", diffusion);
    cmd->SetGlobalInt("_material", kind);
    cmd->SetGlobalFloat("_reflection", FloatAt(d, root + "_reflection", t, 1.0f));
    cmd->SetGlobalInt("_reflection_mode", 0);
    if (kind == 0) {
        auto choice = data->Get<Data::PEnum>(root + "_matcap_texture");
        if (auto tex = Mesh::LoadTextureResource(Mesh::MatcapTexturePath(choice ? choice->GetEnumStr() : "")))
            cmd->SetGlobalTexture("_mat_cap", tex);
    } else if (kind == 1) {
        auto env = data->Get<Data::PEnum>(root + "_environment_texture");
        if (auto cube = Engine::CubeTexture::Load("CubeMap/" + (env ? env->GetEnumStr() : std::string())))
            cmd->SetGlobalTexture("_cube", cube);
    } else {
        auto pano = data->Get<Data::PEnum>("_material/_panoramic_texture");
        auto* picked = pano ? dynamic_cast<Logic::Node*>(pano->GetPickedNode()) : nullptr;
        if (picked && (Logic::IsKind(picked, Logic::kNodeMediaImage) || Logic::IsKind(picked, Logic::kNodeMediaVideo)))
            for (const auto& p : picked->GetRenderProperties(true))
                if (auto source = std::dynamic_pointer_cast<Data::DataTexSource>(p)) {
                    if (auto pic = source->Picture()) cmd->SetGlobalTexture("_panoramic_texture", pic);
                    cmd->SetGlobalInt("_panoramic_upside_down", source->IsVideo() ? 1 : 0);
                    break;
                }
    }

    auto lightParam = std::dynamic_pointer_cast<Data::PVector3>(d.GetParam("_light_direction"));
    if (!lightParam) lightParam = data->Get<Data::PVector3>("_material/_light_direction");
    glm::mat4 light(1.0f);
    if (lightParam) {
        const glm::vec3 a = glm::radians(lightParam->EvalVec3(t) * kDegPerTurn);
        // About z first, then x, then y.
        light = glm::rotate(glm::mat4(1.0f), a.y, {0, 1, 0}) * glm::rotate(glm::mat4(1.0f), a.x, {1, 0, 0}) *
                glm::rotate(glm::mat4(1.0f), a.z, {0, 0, 1});
    }

    const glm::vec4 face = ColorAt(d, "_fill/_face_color", t), bevel = ColorAt(d, "_bevel/_bevel_color", t),
                    side = ColorAt(d, "_fill/_side_color", t);
    std::vector<glm::vec4> parts{face};
    if (MeshParameter->Bevel() > 0.0f) parts.push_back(bevel);
    if (MeshParameter->Depth() > 0.0f) parts.push_back(side);

    auto fillTexture = data->Get<Data::PEnum>("_fill/_texture");
    const auto base = Renderer::GlobalCamera::Text3DMat();
    for (size_t i = 0; i < trans_.size() && i < meshes_.size(); ++i) {
        const auto& mesh = meshes_[i];
        if (!mesh) continue;
        glm::mat4 m;
        data->GetBaseTrans(trans_[i], m);
        m = m * info.Mats[i];
        const glm::mat4 n = light * m;
        if (fillTexture) {
            cmd->SetGlobalInt("_has_texture", fillTexture->Eval(t) > 0.0f ? 1 : 0);
            if (auto tex = fillTexture->GetPickedTexture()) cmd->SetGlobalTexture("_text_texture", tex);
            auto offset = data->Get<Data::PVector2>("_fill/_offset");
            auto scale = data->Get<Data::PVector2>("_fill/_scale");
            const glm::vec2 o = offset ? offset->EvalVec2(t) : glm::vec2(0.0f),
                            s = scale ? scale->EvalVec2(t) : glm::vec2(1.0f);
            cmd->SetGlobalVector("_texture_offset", glm::vec4(o, 0.0f, 0.0f));
            cmd->SetGlobalVector("_texture_scale", glm::vec4(s, 0.0f, 0.0f));
            cmd->SetGlobalFloat("_texture_rotation", FloatAt(d, "_fill/_rotation", t, 0.0f));
        } else {
            cmd->SetGlobalInt("_has_texture", 0);
        }
        for (int s = 0; s < mesh->SubMeshCount(); ++s) {
            const glm::vec4 c = parts[std::min<size_t>(static_cast<size_t>(s), parts.size() - 1)] * info.Colors[i];
            cmd->SetGlobalMatrix("_WorldToObject", glm::inverse(n));
            cmd->SetGlobalColor("_color", c);
            if (!base) continue;
            Engine::Material mat(*base); // the template shader reads its tint from "_Color"
            mat.SetColor("_Color", c);
            cmd->DrawMesh(mesh, m, mat, s);
        }
    }
}

void ViewText3D::ReleaseAsset() {
    ClearMeshes();
    font_.reset();
}

} // namespace Quorvel::Text3D
