#include "ui/kit/UIStyleTextures.h"

#include "engine/gpu/GfxContext.h"

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace Quorvel::UI {
namespace {

using Pixel = std::function<std::uint8_t(int x, int y)>; // grey level; alpha is opaque

std::shared_ptr<Engine::Texture2D> Make(int w, int h, Engine::FilterMode filter, const Pixel& grey,
                                        const Pixel& alpha = nullptr) {
    auto t = Engine::Texture2D::Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t g = grey(x, y);
            const std::uint8_t px[4] = {g, g, g, alpha ? alpha(x, y) : std::uint8_t(255)};
            t->SetPixel32(x, y, px);
        }
    t->SetFilterMode(filter);
    t->SetWrapMode(Engine::WrapMode::Repeat);
    t->Apply();
    return t;
}

// A dark tile crossed by two lighter diagonals: what stands in for a picture that cannot be read.
std::shared_ptr<Engine::Texture2D> Broken(std::uint8_t base) {
    constexpr int n = 64;
    return Make(n, n, Engine::FilterMode::Bilinear, [base](int x, int y) {
        const bool cross = std::abs(x - y) <= 1 || std::abs(x + y - (n - 1)) <= 1;
        return cross ? std::uint8_t(base + 60) : base;
    });
}

// A texture kept until the GL context is made anew (then it is drawn again for the new one).
struct Kept {
    std::shared_ptr<Engine::Texture2D> texture;
    unsigned generation = 0;
    std::shared_ptr<Engine::Texture2D> Get(const std::function<std::shared_ptr<Engine::Texture2D>()>& make) {
        if (!texture || generation != Engine::GfxContext::Generation()) {
            texture = make();
            generation = Engine::GfxContext::Generation();
        }
        return texture;
    }
};

} // namespace

std::shared_ptr<Engine::Texture2D> UIStyleTextures::Checker() {
    static Kept k;
    return k.Get([] {
        return Make(16, 16, Engine::FilterMode::Point,
                    [](int x, int y) { return ((x / 8) + (y / 8)) % 2 ? std::uint8_t(204) : std::uint8_t(153); });
    });
}

std::shared_ptr<Engine::Texture2D> UIStyleTextures::ImageBrokenBkg() {
    static Kept k;
    return k.Get([] { return Broken(48); });
}

std::shared_ptr<Engine::Texture2D> UIStyleTextures::VideoBrokenBkg() {
    static Kept k;
    return k.Get([] { return Broken(32); });
}

std::shared_ptr<Engine::Texture2D> UIStyleTextures::LineTexture() {
    static Kept k;
    return k.Get([] { return Make(4, 4, Engine::FilterMode::Bilinear, [](int, int) { return std::uint8_t(255); }); });
}

// Half on, half off along u.
std::shared_ptr<Engine::Texture2D> UIStyleTextures::Dashtexture() {
    static Kept k;
    return k.Get([] {
        return Make(
            8, 1, Engine::FilterMode::Point, [](int, int) { return std::uint8_t(255); },
            [](int x, int) { return x < 4 ? std::uint8_t(255) : std::uint8_t(0); });
    });
}

} // namespace Quorvel::UI
