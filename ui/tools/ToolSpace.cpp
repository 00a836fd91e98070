/*
 * Converts between normalised values and screen pixels. ToScreen denormalises first and then
 * applies the transform; ToValue undoes the transform first and then normalises, so the two must
 * keep their opposite orders to stay inverse. The viewport's mapping comes from the NodeServices
 * callbacks, with plain scaling by ViewSize where a callback is not set.
 */
#include "ui/tools/ToolSpace.h"

#include "core/Context.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeServices.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI::ToolSpace {

using Logic::NodeServices;

// The pointer is borrowed from the output group and is null without one; ToScreen and ToValue take
// null as identity.
Data::DataTransform* OutputTransform() {
    const auto& output = OpenProject::Current().Output;
    return output ? output->Transform().get() : nullptr;
}

Data::DataTransform* TransformFor(const Logic::Node* node, const Data::NData* prop) {
    if (prop && prop->TransformSpace() == Data::ETransformSpace::Canvas) return OutputTransform();
    return node ? node->Transform().get() : nullptr;
}

glm::vec2 DeNormalize(glm::vec2 value) {
    auto& s = NodeServices::Get();
    return s.DeNormalizePoint ? s.DeNormalizePoint(value) : value * ViewSize();
}

glm::vec2 Normalize(glm::vec2 screen) {
    auto& s = NodeServices::Get();
    return s.NormalizePoint ? s.NormalizePoint(screen) : screen / ViewSize();
}

glm::vec2 ViewSize() {
    auto& s = NodeServices::Get();
    const glm::vec2 v = s.ViewportSize ? s.ViewportSize() : glm::vec2(1.0f);
    // An axis of zero or less becomes 1, so that the divisions in Normalize and NormScreen never
    // divide by zero.
    return {v.x > 0.0f ? v.x : 1.0f, v.y > 0.0f ? v.y : 1.0f};
}

glm::vec2 NormScreen(glm::vec2 v) { return v / ViewSize(); }
glm::vec2 DeNormScreen(glm::vec2 v) { return v * ViewSize(); }
glm::vec2 ViewCenter() { return DeNormalize(glm::vec2(0.5f)); }

glm::vec2 ViewCenterOfSelection() {
    const auto& ctx = OpenProject::Current().Context;
    Logic::Node* node = ctx ? ctx->Node.get() : nullptr;
    return ToValue(node ? node->Transform().get() : nullptr, ViewCenter());
}

glm::vec2 ToScreen(const Data::DataTransform* t, glm::vec2 value) {
    const glm::vec2 p = DeNormalize(value);
    return t ? t->ToWorld(p) : p;
}

glm::vec2 ToValue(const Data::DataTransform* t, glm::vec2 screen) { return Normalize(t ? t->ToLocal(screen) : screen); }

float HandleScale(const Data::DataTransform* t) {
    if (!t) return 1.0f;
    const glm::vec2 w = t->GetWorldScale();
    float s = std::max(std::abs(w.x), std::abs(w.y));
    if (s > 0.1f) s = std::sqrt(s);
    return s;
}

glm::vec2 Rotate(glm::vec2 v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

} // namespace Quorvel::UI::ToolSpace
