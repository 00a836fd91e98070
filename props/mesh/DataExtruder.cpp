#include "props/mesh/DataExtruder.h"

#include "core/Config.h"
#include "core/Context.h"
#include "core/Dispatcher.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "engine/gpu/CubeTexture.h"
#include "engine/resources/Resources.h"
#include "media/QVAssetImage.h"
#include "media/QVAssetVideo.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/ParamTable.h"
#include "props/mesh/ViewMesh.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataExtruder, "Quorvel.Data.DataExtruder", DataMesh) {
    b.Field("VertsType", &DataExtruder::VertsType);
}

using Renderer::RenderManager;

namespace {
Logic::Node* LayerOf(const NData& d) { return dynamic_cast<Logic::Node*>(d.Node); }

bool IsText2D(const Logic::Node* n) {
    return Logic::IsKind(n, Logic::kNodeViewText) || Logic::IsKind(n, Logic::kNodeViewText2);
}

template <class T>
T* ParamOf(const NData& d, const std::string& key) {
    return dynamic_cast<T*>(d.GetParam(key).get());
}

float FloatOf(const NData& d, const std::string& key, float fallback) {
    auto* p = ParamOf<AnimParam>(d, key);
    return p ? p->Eval() : fallback;
}

int IntOf(const NData& d, const std::string& key, int fallback) {
    auto* p = ParamOf<AnimParam>(d, key);
    return p ? Engine::SaturateToInt<int>(std::trunc(p->Eval())) : fallback;
}

std::string OptionOf(const NData& d, const std::string& key) {
    auto* p = ParamOf<PEnum>(d, key);
    return p ? p->GetEnumStr() : std::string();
}

glm::vec4 ToVec(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// Euler rotation in degrees: about z first, then x, then y.
glm::mat4 Euler(const glm::vec3& deg) {
    const glm::vec3 r = glm::radians(deg);
    return glm::rotate(glm::mat4(1.0f), r.y, glm::vec3(0, 1, 0)) *
           glm::rotate(glm::mat4(1.0f), r.x, glm::vec3(1, 0, 0)) *
           glm::rotate(glm::mat4(1.0f), r.z, glm::vec3(0, 0, 1));
}

// Texture resources (rows flipped to bottom first), cached by name; none when absent.
std::shared_ptr<Engine::Texture> LoadTextureResource(const std::string& name) {
    static std::map<std::string, std::shared_ptr<Engine::Texture>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    std::shared_ptr<Engine::Texture> result;
    if (auto image = Engine::Resources::LoadImage(name); image && image->width > 0 && image->height > 0) {
        auto tex = Engine::Texture2D::Create(image->width, image->height, Engine::TextureFormat::RGBA8);
        const size_t row = static_cast<size_t>(image->width) * 4;
        auto& data = tex->RawData();
        data.resize(row * static_cast<size_t>(image->height));
        for (int y = 0; y < image->height; ++y)
            std::memcpy(data.data() + row * static_cast<size_t>(image->height - 1 - y),
                        image->pixels.data() + row * static_cast<size_t>(y), row);
        tex->Apply();
        tex->SetName(name);
        result = tex;
    } else {
        Engine::Log::Once(Engine::LogType::Warning, "extruder: texture resource \"" + name + "\" not found");
    }
    cache[name] = result;
    return result;
}

std::shared_ptr<Engine::Texture> VideoTexture(Logic::Node* n, int* rotation) {
    auto* v = dynamic_cast<Logic::NodeMediaVideo*>(n);
    if (!v || !v->AssetVideo) return nullptr;
    if (rotation) *rotation = v->AssetVideo->Rotation;
    return v->AssetVideo->GetTexture();
}

std::shared_ptr<Engine::Texture2D> ImageTexture(Logic::Node* n) {
    auto* i = dynamic_cast<Logic::NodeMediaImage*>(n);
    return i && i->AssetImage ? i->AssetImage->Texture : nullptr;
}
} // namespace

std::set<const DataExtruder*>& DataExtruder::LiveExtruders() {
    static std::set<const DataExtruder*> live;
    return live;
}

DataExtruder::DataExtruder() {
    LiveExtruders().insert(this);
    Subscribe();
}

DataExtruder::~DataExtruder() { LiveExtruders().erase(this); }

DataExtruder::DataExtruder(Logic::NodeBase* node) : DataMesh(node) {
    LiveExtruders().insert(this);
    BuildParameters();
    Subscribe();
    Reset(true);
}

void DataExtruder::BuildParameters() {
    auto* layer = LayerOf(*this);
    using Pick = PEnum::EPickFilter;
    ParamTable t(*this);
    t.Float("_extrusion", 0.05f, 0.0f, 0.5f).Influence();
    t.Choice("_edge", IsText2D(layer) ? 1 : 0, {"_Keep", "_Color"}).Influence();
    t.Color("_edge_color", Color(0.5f, 0.5f, 0.5f, 1.0f)).Influence().ShownWhen("_edge", {1});
    t.Color("_tint", Color(1, 1, 1, 1));

    auto material = t.List("_material");
    material.Self().Help("panoramic.html");
    material.Choice("_type", 0, {"_MatCap", "_ReflectionEnvironment", "_ReflectionPanoramic"}).Influence();
    material.Choice("_matcap_texture", 1, Config::MatCapMaterials()).Influence().ShownWhen("_type", {0});
    material.Choice("_environment_texture", 2, Config::RelectionEnvMaterials()).Influence().ShownWhen("_type", {1});
    material.Picker("_panoramic_texture", Pick::Video | Pick::Image).Influence().ShownWhen("_type", {2});
    material.Vec3("_light_direction", glm::vec3(0.0f, 0.1f, 0.0f), glm::vec3(0.0f), glm::vec3(1.0f));
    material.Float("_reflection", 2.0f, 0.0f, 2.0f).AboveZero();
    material.Float("_diffusion", 0.6f, 0.0f, 1.0f).Clamp();
    material.Choice("_reflection_mode", 0, {"_Multiply", "_Add"}).Influence().ShownWhen("_type", {1, 2});
}

void DataExtruder::Subscribe() {
    if (auto p = GetParam("_extrusion"))
        p->SetOnValueChanged(
            MakeValueChanged([this](const std::string& name, EDataChange c) { OnExtrutionChanged(name, c); }));
}

float DataExtruder::Extrusion() const { return FloatOf(*this, "_extrusion", 0.05f); }

float DataExtruder::SubDetail() const {
    const float w = static_cast<float>(Width), h = static_cast<float>(Height);
    return std::sqrt(w * w + h * h) / 750.0f * 300.0f;
}

void DataExtruder::OnFixRef(Logic::NodeBase* node) {
    DataMesh::OnFixRef(node);
    Subscribe();
}

void DataExtruder::OnPaste() {
    auto* dispatcher = Dispatcher::Main();
    if (!dispatcher) {
        Reset(true);
        return;
    }
    // The prop may be gone by the next frame (undo, layer deleted): only a live one rebuilds.
    dispatcher->Enqueue(
        [this] {
            if (LiveExtruders().count(this)) Reset(true);
        },
        1);
}

void DataExtruder::ResetParameters() { DataMesh::ResetParameters(); }

void DataExtruder::CaptureSize(int w, int h, bool fitExactly, int& outW, int& outH) {
    outW = w;
    outH = h;
    if (w <= 0 || h <= 0) return;
    const int larger = std::max(w, h);
    if (!fitExactly && larger <= Config::MAX_RES) return;
    const double k = static_cast<double>(Config::MAX_RES) / larger;
    if (w >= h) {
        outW = Config::MAX_RES;
        outH = static_cast<int>(h * k);
    } else {
        outH = Config::MAX_RES;
        outW = static_cast<int>(w * k);
    }
}

void DataExtruder::Reset(bool init) {
    if (!init) return;
    auto* layer = LayerOf(*this);
    if (!layer) return;
    const bool text2 = Logic::IsKind(layer, Logic::kNodeViewText2);
    struct Restore { // normal resolution again whatever happens in between
        Logic::Node* layer;
        ~Restore() {
            if (OpenProject::Current().Context) OpenProject::Current().Context->ForceHighResolution = false;
            layer->ResetRTRecursive(false);
        }
    } restore{layer};
    try {
        if (text2) {
            const int ow = layer->RT ? layer->RT->Width() : Config::Instance().ResWidth();
            const int oh = layer->RT ? layer->RT->Height() : Config::Instance().ResHeight();
            int w = 0, h = 0;
            CaptureSize(ow, oh, true, w, h);
            RenderManager::DestroyRT(layer->RT);
            if (w > 0 && h > 0) layer->RT = RenderManager::CreateRT(w, h, false, false, false);
        } else {
            if (OpenProject::Current().Context) OpenProject::Current().Context->ForceHighResolution = true;
            layer->ResetRTRecursive(true);
        }
        layer->Draw(-1.0f, true);
        GenerateMesh();
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("extruder: building the mesh failed: ") + e.what());
    }
}

void DataExtruder::GenerateMesh() {
    auto* layer = LayerOf(*this);
    if (!layer) return;
    Engine::RenderTargetIdentifier source;
    int sw = 0, sh = 0;
    bool exact = false;
    if (auto image = ImageTexture(layer)) {
        source = image;
        sw = image->Width();
        sh = image->Height();
    } else if (layer->RT) {
        source = layer->RT;
        sw = layer->RT->Width();
        sh = layer->RT->Height();
        exact = IsText2D(layer);
    }
    int w = 0, h = 0;
    CaptureSize(sw, sh, exact, w, h);
    auto captured = Engine::Texture2D::Create(std::max(w, 1), std::max(h, 1), Engine::TextureFormat::RGBA8);
    bool ok = false;
    if (w > 0 && h > 0 && RenderManager::SharedCommandBuffer) {
        auto rt = RenderManager::CreateRT(w, h, false, false, false);
        RenderManager::SharedCommandBuffer->Blit(source, rt);
        RenderManager::EndRender();
        ok = RenderManager::ReadPixels(rt, *captured);
        RenderManager::DestroyRT(rt);
    }
    if (!ok) {
        Engine::Log::Error("extruder: the layer's image could not be captured; extruding its rectangle");
        captured = Engine::Texture2D::Create(std::max(w, 1), std::max(h, 1), Engine::TextureFormat::RGBA8);
        std::fill(captured->RawData().begin(), captured->RawData().end(), std::uint8_t(255));
    }
    GenerateMeshFrom(*captured);
}

void DataExtruder::GenerateMeshFrom(const Engine::Texture2D& image) {
    Vertices = std::vector<glm::vec3>();
    VertsType.clear();
    Indices.clear();
    UVs.clear();
    Colors = std::vector<glm::vec4>();
    Width = image.Width();
    Height = image.Height();
    const auto curves = Native::QVBpath::GenerateOutline(image, 20, 4, 1.0, 1, 0.2);
    if (!curves.empty() && curves.front().count > 4) _Path(curves);
    else _Quad();
}

void DataExtruder::_Quad() {
    const float e = Extrusion();
    Vertices = std::vector<glm::vec3>();
    Colors = std::vector<glm::vec4>();
    VertsType.clear();
    Indices.clear();
    UVs.clear();
    auto append = [this](const std::vector<glm::vec3>& v, const std::vector<std::int32_t>& i,
                         const std::vector<glm::vec2>& uv, const glm::vec4& colour) {
        Vertices->insert(Vertices->end(), v.begin(), v.end());
        Indices.insert(Indices.end(), i.begin(), i.end());
        UVs.insert(UVs.end(), uv.begin(), uv.end());
        Colors->insert(Colors->end(), v.size(), colour);
    };
    std::vector<glm::vec3> v;
    std::vector<std::int32_t> i;
    std::vector<glm::vec2> uv;
    GenerateQuadMesh(v, i, uv, false, 0, -e / 2);
    append(v, i, uv, glm::vec4(0.0f));
    VertsType.insert(VertsType.end(), v.size(), Top | Normal);
    GenerateQuadMesh(v, i, uv, true, 4, e / 2);
    append(v, i, uv, glm::vec4(0.0f));
    VertsType.insert(VertsType.end(), v.size(), Bottom | Normal);
    GenerateExtrudeMesh({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, e, 8, VertsType, v, i, uv);
    append(v, i, uv, glm::vec4(1.0f));
}

void DataExtruder::_Path(const std::vector<Native::QVBpath::Curve>& curves) {
    const float e = Extrusion();
    std::vector<glm::vec3> front;
    std::vector<std::int32_t> tris;
    std::vector<glm::vec2> uv;
    const auto outlines = GeneratePathMesh(curves, static_cast<float>(EdgeUnit), SubDetail(), -e / 2, false, front,
                                           tris, uv);
    Vertices = front;
    Indices = tris;
    UVs = uv;
    Colors = std::vector<glm::vec4>(front.size(), glm::vec4(0.0f));
    VertsType.assign(front.size(), Top | Normal);
    const auto n = static_cast<std::int32_t>(front.size());
    for (size_t k = 0; k < front.size(); ++k) {
        Vertices->emplace_back(front[k].x, front[k].y, e / 2);
        UVs.push_back(uv[k]);
        Colors->emplace_back(0.0f);
        VertsType.push_back(Bottom | Normal);
    }
    for (size_t t = 0; t + 2 < tris.size(); t += 3)
        Indices.insert(Indices.end(), {tris[t] + n, tris[t + 2] + n, tris[t + 1] + n});
    for (const auto& outline : outlines) {
        std::vector<glm::vec3> wv;
        std::vector<std::int32_t> wi;
        std::vector<glm::vec2> wuv;
        GenerateExtrudeMesh(outline.Points, e, static_cast<int>(Vertices->size()), VertsType, wv, wi, wuv);
        Vertices->insert(Vertices->end(), wv.begin(), wv.end());
        Indices.insert(Indices.end(), wi.begin(), wi.end());
        UVs.insert(UVs.end(), wuv.begin(), wuv.end());
        Colors->insert(Colors->end(), wv.size(), glm::vec4(1.0f));
    }
}

void DataExtruder::OnExtrutionChanged(const std::string&, EDataChange) {
    if (!Vertices) return;
    const float e = Extrusion();
    auto& v = *Vertices;
    for (size_t i = 0; i < v.size() && i < VertsType.size(); ++i) {
        if (VertsType[i] & Top) v[i].z = -e / 2;
        else if (VertsType[i] & Bottom) v[i].z = e / 2;
    }
}

void DataExtruder::RefreshViewMesh(bool is3D) {
    if (auto* view = View()) view->RefreshMesh(this, is3D);
}

std::shared_ptr<Engine::Material> DataExtruder::GetMaterial() {
    const bool media = Logic::IsKind(LayerOf(*this), "Quorvel.Logic.NodeMedia");
    return RenderManager::GetMat(media ? "extrude_tex" : "extrude_rt", "Quorvel/RenderCommand/");
}

void DataExtruder::SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    auto* layer = LayerOf(*this);
    const bool image = Logic::IsKind(layer, Logic::kNodeMediaImage);
    cmd.SetGlobalInt("_tex_rotation", 0);
    cmd.SetGlobalInt("_is_image_asset", image ? 1 : 0);
    int rotation = 0;
    if (auto tex = image ? std::shared_ptr<Engine::Texture>(ImageTexture(layer)) : nullptr) {
        cmd.SetGlobalTexture("_source_tex", tex);
    } else if (auto video = VideoTexture(layer, &rotation)) {
        cmd.SetGlobalTexture("_source_tex", video);
        cmd.SetGlobalInt("_tex_rotation", rotation);
    } else {
        cmd.SetGlobalTexture("_source_tex", source);
    }
    const bool flat = GetParam("_reflection") != nullptr;
    const int m = flat ? IntOf(*this, "_material", 0) : IntOf(*this, "_material/_type", 0);
    cmd.SetGlobalInt("_material", m);
    cmd.SetGlobalFloat("_reflection",
                       flat ? FloatOf(*this, "_reflection", 0.0f) : FloatOf(*this, "_material/_reflection", 0.0f));
    cmd.SetGlobalFloat("_diffusion", flat ? 0.0f : FloatOf(*this, "_material/_diffusion", 0.0f));
    cmd.SetGlobalInt("_reflection_mode", flat ? 0 : IntOf(*this, "_material/_reflection_mode", 0));
    if (m == 0) {
        std::string option = OptionOf(*this, flat ? "_matcap_texture" : "_material/_matcap_texture");
        if (auto bar = option.find('|'); bar != std::string::npos) option = option.substr(bar + 1);
        if (auto colon = option.find(':'); colon != std::string::npos) option = option.substr(colon + 1);
        if (auto tex = LoadTextureResource(option)) cmd.SetGlobalTexture("_mat_cap", tex);
    } else if (m == 1) {
        const std::string option = OptionOf(*this, flat ? "_environment_texture" : "_material/_environment_texture");
        if (auto cube = Engine::CubeTexture::Load("CubeMap/" + option)) cmd.SetGlobalTexture("_cube", cube);
    } else if (auto* pano = ParamOf<PEnum>(*this, "_material/_panoramic_texture")) {
        auto* picked = dynamic_cast<Logic::Node*>(pano->GetPickedNode());
        if (auto tex = ImageTexture(picked)) {
            cmd.SetGlobalTexture("_panoramic_texture", std::shared_ptr<Engine::Texture>(tex));
            cmd.SetGlobalInt("_panoramic_upside_down", 0);
        } else if (auto video = VideoTexture(picked, nullptr)) {
            cmd.SetGlobalTexture("_panoramic_texture", video);
            cmd.SetGlobalInt("_panoramic_upside_down", 1);
        }
    }
    const glm::mat4 world = layer ? layer->GetWorldTransMat3D(layer->CCurTime) : glm::mat4(1.0f);
    auto* light = ParamOf<PVector3>(*this, flat ? "_light_direction" : "_material/_light_direction");
    const glm::mat4 r = light ? Euler(light->EvalVec3() * 360.0f) : glm::mat4(1.0f);
    cmd.SetGlobalMatrix("_WorldToObject", r * glm::inverse(world));
    cmd.SetGlobalInt("_is_text", IsText2D(layer) ? 1 : 0);
    glm::vec4 text(1.0f);
    if (layer) {
        for (const char* kind : {"Quorvel.Data.DataText", "Quorvel.Data.DataText2"})
            for (const auto& p : layer->GetPropList())
                if (p && Logic::IsExactKind(p.get(), kind)) {
                    if (auto* fill = ParamOf<PColor>(*p, "_text_fill/_fill_color")) text = ToVec(fill->EvalColor());
                    break;
                }
    }
    cmd.SetGlobalColor("_text_color", text);
    auto* tint = ParamOf<PColor>(*this, "_tint");
    cmd.SetGlobalColor("_tint", tint ? ToVec(tint->EvalColor()) : glm::vec4(1.0f));
    for (const char* key : {"_edge", "_edge_color"})
        if (auto p = GetParam(key)) p->SetShader(&cmd, nullptr);
}

void DataExtruder::Render2D(const Engine::RenderTargetIdentifier& source,
                            const Engine::RenderTargetIdentifier& target) {
    auto* view = View();
    if (!view) return;
    RefreshViewMesh(false);
    view->Render2D(source, target);
}

void DataExtruder::Render3D(ERenderMode mode) {
    auto* view = View();
    auto* layer = LayerOf(*this);
    if (!view || !RenderManager::SharedCommandBuffer) return;
    RefreshViewMesh(true);
    SetShader(layer && layer->RT ? Engine::RenderTargetIdentifier(layer->RT) : Engine::RenderTargetIdentifier(),
              *RenderManager::SharedCommandBuffer);
    view->Render3D(static_cast<int>(mode));
}

} // namespace Quorvel::Data
