#pragma once
// One effect pass run for real over a picture made on the processor side: the effect prop without
// a layer (time 0), the real effect pass, and the target read back. Pictures are RGBA8 rows in the
// order the GPU stores them, so (x, y) means the same pixel going in and coming out.
#include "TestCards.h"

#include "engine/gpu/Texture.h"
#include "render/passes/RCEffect/RCEffect.h"

#include <functional>

namespace QvTest {

struct Pic {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    Pic() = default;
    Pic(int width, int height, std::vector<std::uint8_t> data) : w(width), h(height), px(std::move(data)) {}
    // A picture from a function of the pixel returning 0..1 RGBA.
    static Pic Make(int width, int height, const std::function<glm::vec4(int x, int y)>& f) {
        Pic p(width, height, std::vector<std::uint8_t>(static_cast<size_t>(width * height * 4)));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const glm::vec4 c = glm::clamp(f(x, y), 0.0f, 1.0f) * 255.0f + 0.5f;
                for (int k = 0; k < 4; ++k)
                    p.px[static_cast<size_t>((y * width + x) * 4 + k)] = static_cast<std::uint8_t>(c[k]);
            }
        return p;
    }
    int At(int x, int y, int channel = 0) const { return px[static_cast<size_t>((y * w + x) * 4 + channel)]; }
    float Luma(int x, int y) const {
        return (0.2126f * At(x, y, 0) + 0.7152f * At(x, y, 1) + 0.0722f * At(x, y, 2)) / 255.0f;
    }
};

inline std::shared_ptr<Engine::Texture2D> ToTexture(const Pic& p) {
    auto tex = Engine::Texture2D::Create(p.w, p.h);
    tex->LoadRawData(p.px.data(), p.px.size());
    tex->Apply();
    return tex;
}

// The effect prop at `path`, hosted by no layer.
inline std::shared_ptr<DataEffect> Effect(const std::string& path) {
    return std::make_shared<DataEffect>(path, nullptr);
}

// Runs the prop's effect pass from `source` into a new target of the same size; the recorded and
// run commands stay readable as SharedCommandBuffer->LastRun().
inline Pic RunEffect(const std::shared_ptr<DataEffect>& e, const Pic& source) {
    using Quorvel::Renderer::RenderManager;
    auto src = ToTexture(source);
    auto dst = Engine::RenderTexture::Create(source.w, source.h);
    RenderManager::BeginRender();
    Quorvel::Renderer::RCEffect pass(e);
    pass.Render(src, dst);
    RenderManager::EndRender();
    return Pic(source.w, source.h, dst->ReadRGBA8());
}

inline std::string LastRun() { return Quorvel::Renderer::RenderManager::SharedCommandBuffer->LastRun(); }

// The number of run lines containing `part`.
inline int CountRun(const std::string& part) {
    int n = 0;
    for (const auto& l : Lines(LastRun())) n += l.find(part) != std::string::npos ? 1 : 0;
    return n;
}

} // namespace QvTest
