/*
 * Turns one frame of audio bands into a thick curve and blends it over the layer. Render takes the
 * frame's bands from the sampler and RenderToPreview takes random ones; both hand them to Draw,
 * which reads the shape parameters, arranges the bands, turns them into heights and strokes the
 * result into a mesh. Init must run first, as it fixes the x of the points in line_ and Draw only
 * rewrites their y. When Render gets no spectrum, or Draw has no points, no effect or too few
 * bands, the source is copied to the target.
 */
#include "props/effects/AEAudioLine.h"

#include "core/Config.h"
#include "engine/base/Numbers.h"
#include "engine/mesh/Mesh.h"
#include "media/audio/AudioSampler.h"
#include "model/params/PColor.h"
#include "model/params/ParamServices.h"
#include "props/effects/AEParamRead.h"
#include "props/effects/EffectAudioFrame.h"
#include "props/effects/EffectServices.h"
#include "props/shapes/views/VectorTessellator.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace Quorvel::AE {

namespace {
// Cuts towards zero and saturates, so 2.9 gives 2, -2.9 gives -2 and a huge value stays within
// int.
int Trunc(float v) { return Engine::SaturateToInt<int>(std::trunc(v)); }
bool On(const Data::DataEffect* de, const std::string& key) { return ParamRead::Float(de, key) > 0.0f; }
} // namespace

std::vector<float> AEAudioLine::Shift(const std::vector<float>& numbers, int step) {
    const int n = static_cast<int>(numbers.size());
    std::vector<float> r(numbers.size());
    // The second mod lifts a negative remainder: with 5 numbers and step -1, i = 0 gives (-1 + 5)
    // % 5 = 4. An empty list never enters the loop, so there is no mod by zero.
    for (int i = 0; i < n; ++i) r[static_cast<size_t>(i)] = numbers[static_cast<size_t>(((step + i) % n + n) % n)];
    return r;
}

std::vector<float> AEAudioLine::ArrangeBands(std::vector<float> b, const Shape& s) {
    if (s.reverse) std::reverse(b.begin(), b.end());
    b = Shift(b, s.shift);
    const int l = static_cast<int>(b.size());
    // Mirrors the end of the list onto its start, so 1, 2, 3, 4 becomes 4, 3, 3, 4. This runs last
    // and so mirrors the bands as already reversed and shifted; j < l leaves an empty list
    // untouched.
    if (s.symmetry)
        for (int j = 0; j <= l / 2 && j < l; ++j) b[static_cast<size_t>(j)] = b[static_cast<size_t>(l - 1 - j)];
    return b;
}

// Each pair of neighbouring bands gets one segment of the points: 31 bands make 30 segments, the
// first from point 0 to 34 and the second from 34 to 68. Segments share their boundary point and
// the later one wins. With fewer than two bands all points stay at 0.5.
std::vector<float> AEAudioLine::Heights(const std::vector<float>& b, const Shape& s) {
    std::vector<float> y(kPoints, 0.5f);
    const int c = static_cast<int>(b.size()) - 1;
    const float sign = s.invert ? -1.0f : 1.0f;
    for (int i = 0; i < c; ++i) {
        const int f0 = static_cast<int>(static_cast<double>(i) / c * kPoints);
        const int e = std::min(static_cast<int>(static_cast<double>(i + 1) / c * kPoints), kPoints - 1);
        const int d = std::max(s.interval, 0);
        for (int k = f0; k <= std::min(f0 + d, kPoints - 1); ++k) y[static_cast<size_t>(k)] = s.offset;
        // The ramp starts where the flat run ends; an interval longer than the segment leaves no
        // ramp at all.
        const int f = f0 + d;
        const float a = sign * 0.3f * b[static_cast<size_t>(i)], h = sign * 0.3f * b[static_cast<size_t>(i + 1)];
        // Goes from a to h above the offset: bands 0.5 and 1 at offset 0 give 0.15 and 0.3, so
        // 0.225 halfway.
        for (int k = f; k <= e; ++k) {
            // A ramp of a single point takes t = 0 instead of dividing by zero.
            const float t = e == f ? 0.0f
                                   : std::clamp(static_cast<float>(k - f) / static_cast<float>(e - f), 0.0f, 1.0f);
            y[static_cast<size_t>(k)] = s.offset + a + (h - a) * t;
        }
    }
    return y;
}

void AEAudioLine::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
    line_.resize(kPoints);
    for (int i = 0; i < kPoints; ++i)
        line_[static_cast<size_t>(i)] = {static_cast<float>(i) / (kPoints - 1) - 0.5f, 0.5f};
}

void AEAudioLine::Release() {
    mesh_.reset();
    meshMat_.reset();
    // The emptied line makes Draw copy the source until Init fills it again.
    line_.clear();
}

AEAudioLine::Shape AEAudioLine::ReadShape() const {
    Shape s;
    s.reverse = On(de_, "_reverse");
    s.symmetry = On(de_, "_symmetry");
    s.invert = On(de_, "_invert");
    s.shift = Trunc(ParamRead::Float(de_, "_shift"));
    s.interval = Trunc(ParamRead::Float(de_, "_interval"));
    s.offset = ParamRead::Float(de_, "_offset");
    return s;
}

void AEAudioLine::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                         const Engine::RenderTargetIdentifier& target, bool) {
    using namespace ParamRead;
    auto* sampler = EffectServices::Sampler();
    const int frame = EffectAudioFrame::Frame(de_, 0.0f);
    std::optional<Logic::SpectrumBuf> buf;
    if (sampler)
        buf = sampler->GetSpectrumData(nullptr, frame, Float(de_, "_band_smooth/_band_decrease"),
                                       Float(de_, "_band_smooth/_band_decrease_acc"),
                                       Float(de_, "_band_range_scale", 1.0f), "audio_visualizer");
    if (!buf) {
        cmd.Blit(source, target);
        return;
    }
    const auto& bands = On(de_, "_band_smooth/_enable") ? buf->bandBuffer : buf->bands;
    Draw(std::vector<float>(bands.begin(), bands.end()), cmd, source, target);
}

void AEAudioLine::Draw(std::vector<float> bands, Engine::CommandBuffer& cmd,
                       const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) {
    using Renderer::RenderManager;
    using namespace ParamRead;
    if (line_.empty() || !de_ || bands.size() < 2) {
        cmd.Blit(source, target);
        return;
    }
    if (!meshMat_)
        if (auto sh = ClassShader("MeshMat")) meshMat_ = std::make_shared<Engine::Material>(sh);
    const Shape s = ReadShape();
    const auto y = Heights(ArrangeBands(std::move(bands), s), s);
    for (int k = 0; k < kPoints; ++k) line_[static_cast<size_t>(k)].y = y[static_cast<size_t>(k)];
    Shapes::VectorStroke stroke;
    // A _width of 2 gives a half thickness of 0.01, against a line that is 1 long in x.
    stroke.HalfThickness = 0.5f * Float(de_, "_width") * 0.01f;
    stroke.Head = stroke.Tail = Shapes::PathEnding::Round;
    stroke.Corners = Shapes::PathCorner::Round;
    auto geo = Shapes::VectorTessellator::TessellateStroke(line_, false, stroke);
    if (!mesh_) mesh_ = Engine::Mesh::Create();
    std::vector<glm::vec3> verts;
    std::vector<glm::vec2> uvs;
    for (const auto& v : geo.Vertices) {
        verts.emplace_back(v, 0.0f);
        // The points' x runs from -0.5 to 0.5, so u goes from 0 to 1 along the line while v stays
        // on the middle of the texture.
        uvs.emplace_back(v.x + 0.5f, 0.5f);
    }
    mesh_->Clear();
    mesh_->SetVertices(std::move(verts));
    mesh_->SetUVs(std::move(uvs));
    mesh_->SetIndices(std::move(geo.Indices));

    int w = 0, h = 0;
    RootSize(w, h);
    RenderManager::GetTempRT("TempRT", -1, -1, Engine::FilterMode::Bilinear, 1);
    Renderer::RenderCommand::Clear("TempRT");
    cmd.SetRenderTarget("TempRT");
    UseVectorViewCamera(cmd, w, h);
    if (meshMat_) {
        meshMat_->SetVector("_viewport_ratio", MeshViewportRatio(de_, w, h));
        auto color = de_->Get<Data::PColor>("_color");
        const Data::Color c = color ? color->EvalColor(LayerTime(de_)) : Data::Color::White();
        meshMat_->SetColor("_color", glm::vec4(c.r, c.g, c.b, c.a));
        auto line = EffectServices::Line();
        if (line) meshMat_->SetTexture("_MainTex", line);
        meshMat_->SetInt("_use_line_tex", line ? 1 : 0);
        cmd.DrawMesh(mesh_, glm::mat4(1.0f), *meshMat_);
    }
    cmd.SetGlobalInt("_blend_mode", Has(de_, "_blend_mode") ? Trunc(Float(de_, "_blend_mode")) : 0);
    cmd.SetGlobalTexture("_g_SrcTex", source);
    cmd.SetGlobalTexture("_g_OverlayTex", "TempRT");
    cmd.Blit(source, target, RenderManager::GetMat("_blend_mode", "Quorvel/RenderCommand/"));
    RenderManager::ReleaseTempRT("TempRT");
}

void AEAudioLine::RenderToPreview(const std::shared_ptr<Engine::Texture>&,
                                  const std::shared_ptr<Engine::RenderTexture>& preview) {
    using Renderer::RenderManager;
    RenderManager::BeginRender();
    const auto& checker = Data::ParamServices::Get().Tree.Checker;
    auto tex = checker ? checker() : nullptr;
    if (tex && preview && RenderManager::SharedCommandBuffer)
        Draw(EffectAudioFrame::RandomBands(), *RenderManager::SharedCommandBuffer, tex, preview);
    RenderManager::EndRender();
}

} // namespace Quorvel::AE
