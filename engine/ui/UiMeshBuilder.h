#pragma once
// The quads a graphic emits for drawing, in its own rect space. Each quad names its texture and
// how the texture is read: colour (images), signed distance (text atlas pages).
#include "engine/ui/UiRect.h"

#include <glm/glm.hpp>

#include <array>
#include <memory>
#include <vector>

namespace Engine {
class Texture;
}

namespace Engine::UI {

enum class UiTextureKind { Color = 0, Distance = 1 };

struct UiQuad {
    std::array<glm::vec2, 4> pos; // BL, TL, TR, BR
    std::array<glm::vec2, 4> uv;
    glm::vec4 color{1.0f};
    std::shared_ptr<Texture> texture; // null: white
    UiTextureKind kind = UiTextureKind::Color;
    float distanceScale = 0; // atlas pixels of the distance field's spread (text)
    float dilate = 0;        // extra weight of distance-field glyphs (bold without a bold face)
};

class UiMeshBuilder {
public:
    void Clear() { quads_.clear(); }
    void AddQuad(const UiQuad& q) { quads_.push_back(q); }
    // An axis-aligned rectangle with a uv rectangle (uvMin at the bottom-left).
    void AddRect(const UiRect& r, const glm::vec4& color, std::shared_ptr<Texture> texture = nullptr,
                 glm::vec2 uvMin = glm::vec2(0.0f), glm::vec2 uvMax = glm::vec2(1.0f));
    const std::vector<UiQuad>& Quads() const { return quads_; }
    std::vector<UiQuad>& Quads() { return quads_; }

private:
    std::vector<UiQuad> quads_;
};

} // namespace Engine::UI
