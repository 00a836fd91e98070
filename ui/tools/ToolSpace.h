#pragma once
// Where a prop's normalised points sit on screen: a point value goes through the viewport's
// normalisation and then the chosen transform chain (the layer's, or the output group's for a
// prop drawn after the layer's transform), and back. Also the handle size rule that shrinks
// handles with small layers.
#include <glm/vec2.hpp>

namespace Quorvel::Data {
class DataTransform;
class NData;
} // namespace Quorvel::Data
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI::ToolSpace {

// The layer's own transform, or the output group's when `prop` works in canvas space.
Data::DataTransform* TransformFor(const Logic::Node* node, const Data::NData* prop);
Data::DataTransform* OutputTransform();

// Normalised viewport point <-> screen pixels, without any layer transform.
glm::vec2 DeNormalize(glm::vec2 value);
glm::vec2 Normalize(glm::vec2 screen);
// Screen pixels <-> normalised, per axis, without offset (Util.NormScreen / DeNormScreen).
glm::vec2 NormScreen(glm::vec2 v);
glm::vec2 DeNormScreen(glm::vec2 v);
// The viewport's centre and size in screen pixels.
glm::vec2 ViewCenter();
glm::vec2 ViewSize();
// What the user sees in the middle of the view, as a normalised point of the selected layer.
glm::vec2 ViewCenterOfSelection();

// A normalised layer-space value on screen through `t` (identity without one), and back.
glm::vec2 ToScreen(const Data::DataTransform* t, glm::vec2 value);
glm::vec2 ToValue(const Data::DataTransform* t, glm::vec2 screen);

// s = max(|x|, |y|) of the world scale, square-rooted above 0.1 (1 without a transform).
float HandleScale(const Data::DataTransform* t);

// Counter-clockwise rotation by radians.
glm::vec2 Rotate(glm::vec2 v, float radians);

} // namespace Quorvel::UI::ToolSpace
