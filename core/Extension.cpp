#include "core/Extension.h"

#include "core/NumberFormat.h"
#include "core/StringTable/StringTable.h"
#include "engine/gpu/ReadBack.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace Quorvel {

std::string Extension::LocString(const std::string& str) {
    if (str.empty()) return "";
    if (str[0] == '_') return StringTable::GetString(str);
    return str;
}

std::string Extension::LeafString(const std::string& str) {
    const size_t slash = str.rfind('/');
    return slash == std::string::npos ? str : str.substr(slash + 1);
}

std::string Extension::ToUIString(float f, float range, float precision) {
    const float size = std::fabs(range * precision);
    const int decimals = size >= 100.0f ? 0 : size >= 10.0f ? 1 : size >= 1.0f ? 2 : 3;
    return FormatFixed(f, decimals);
}

glm::quat Extension::ExtractRotation(const glm::mat4& m) {
    const glm::vec3 forward(m[2]);
    const glm::vec3 upwards(m[1]);
    if (glm::length(forward) == 0.0f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = glm::normalize(forward);
    glm::vec3 right = glm::cross(upwards, f);
    if (glm::length(right) == 0.0f) return glm::quat(1, 0, 0, 0); // up parallel to forward
    right = glm::normalize(right);
    const glm::vec3 up = glm::cross(f, right);
    return glm::quat_cast(glm::mat3(right, up, f));
}

glm::vec3 Extension::ExtractPosition(const glm::mat4& m) { return glm::vec3(m[3]); }

glm::vec3 Extension::ExtractScale(const glm::mat4& m) {
    return {glm::length(m[0]), glm::length(m[1]), glm::length(m[2])};
}

bool Extension::ToTexture2D(const std::shared_ptr<Engine::RenderTexture>& rt, Engine::Texture2D& tex) {
    if (!Engine::ReadBack::ReadPixels(rt, tex)) return false;
    tex.Apply();
    return true;
}

std::shared_ptr<Engine::Texture2D> Extension::ToTexture2D(const std::shared_ptr<Engine::RenderTexture>& rt) {
    return Engine::ReadBack::ToTexture2D(rt, Engine::TextureFormat::RGBA8);
}

void Extension::SetValueNoCB(Engine::UI::Slider* slider, float value) {
    if (slider) slider->SetValueWithoutNotify(value);
}

glm::vec2 Extension::GetScreenSize(const Engine::UI::RectTransform* rect) {
    if (!rect) return glm::vec2(0.0f);
    const auto c = rect->WorldCorners(); // bottom-left, top-left, top-right, bottom-right
    return {c[3].x - c[0].x, c[1].y - c[0].y};
}

} // namespace Quorvel
