/*
 * Turns a picked colour into the x values of three key ranges and hands those ranges to the shader
 * as globals, with one key table fixing the order that the defaults, the picked colour and the
 * shader share.
 */
#include "props/shapes/ColorKeyRanges.h"

#include "model/params/ParamTable.h"

#include <algorithm>

namespace Quorvel::Shapes {

using namespace Data;

namespace {

constexpr const char* kKeys[3] = {"_h_range", "_s_range", "_l_range"};

// Gives hue, saturation and value, each in 0 to 1 for inputs in that range. (0.2, 0.4, 0.8) has d
// = 0.6, so hue is (4 - 0.2 / 0.6) / 6 = 0.611, saturation 0.75 and value 0.8. Greys keep hue 0
// and black keeps saturation 0, which avoids dividing by zero.
glm::vec3 RgbToHsv(float r, float g, float b) {
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    float h = 0.0f;
    if (d > 0.0f) {
        if (mx == r) h = (g - b) / d;
        else if (mx == g) h = 2.0f + (b - r) / d;
        else h = 4.0f + (r - g) / d;
        h /= 6.0f;
        // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.083, wrapped to 0.917.
        if (h < 0.0f) h += 1.0f;
    }
    return {h, mx > 0.0f ? d / mx : 0.0f, mx};
}

} // namespace

void ColorKeyRanges::AddRanges(ParamTable& t, NData& prop) {
    const glm::vec3 defaults[3] = {{0.5f, 0.1f, 0.1f}, {0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
    for (int i = 0; i < 3; ++i)
        t.Add(std::make_shared<PVector3>(kKeys[i], &prop, defaults[i], glm::vec3(0.0f), glm::vec3(1.0f)))
            .Clamp()
            .ClampAxes(true);
}

void ColorKeyRanges::SetFromPickedColor(NData& prop) {
    auto color = prop.Get<PColor>("_set_color");
    if (!color) return;
    const Color c = color->EvalColor();
    const glm::vec3 hsv = RgbToHsv(c.r, c.g, c.b);
    for (int i = 0; i < 3; ++i)
        if (auto range = prop.Get<PVector3>(kKeys[i])) {
            const glm::vec3 v = range->EvalVec3();
            range->Set(glm::vec3(hsv[i], v.y, v.z));
        }
}

void ColorKeyRanges::LinkToPickedColor(NData& prop) {
    auto color = prop.Get<PColor>("_set_color");
    if (!color) return;
    // Emptied first, so that linking again does not list a range twice.
    color->UndoCompanions.clear();
    for (const char* key : kKeys)
        if (auto range = prop.Get<PVector3>(key)) color->UndoCompanions.push_back(range);
}

void ColorKeyRanges::SetShader(const NData& prop, Engine::CommandBuffer& cmd) {
    for (const char* key : kKeys) {
        auto range = prop.Get<PVector3>(key);
        const glm::vec3 v = range ? range->EvalVec3() : glm::vec3(0.5f, 0.5f, 0.0f);
        cmd.SetGlobalVector(key, glm::vec4(v, 0.0f));
    }
}

} // namespace Quorvel::Shapes
