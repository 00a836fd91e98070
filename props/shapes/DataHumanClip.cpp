/*
 * Builds the parameter rows of a clip prop whose pass writes no globals, and adds the prop's own
 * version to its shown name.
 */
#include "props/shapes/DataHumanClip.h"

#include "model/params/ParamTable.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataHumanClip, "Quorvel.Data.DataHumanClip", NData) {}

DataHumanClip::DataHumanClip(Logic::NodeBase* node) : NData(node) {
    ParamTable t(*this);
    t.Vec2("_human_clip_center", {0.0f, 0.0f}, glm::vec2(-1.0f), glm::vec2(1.0f));
    t.Vec2("_human_clip_start", {0.0f, 1.0f}, glm::vec2(0.0f), glm::vec2(1.0f)).Clamp();
    t.Vec2("_human_clip_end", {1.0f, 0.0f}, glm::vec2(0.0f), glm::vec2(1.0f)).Clamp();
    t.Float("_edge_blend", 0.0f, 0.0f, 10.0f).Clamp();
    t.Switch("_invert");
}

// With kClipVersion at "1.0.0", the base name gains the suffix "(v1.0.0)".
std::string DataHumanClip::GetName() const { return NData::GetName() + "(v" + kClipVersion + ")"; }

} // namespace Quorvel::Data
