#pragma once
// What the extruded-text scene component registers: the copy of each glyph component kind (so
// template components can be cloned onto glyphs) and the scene template carrying the component.
namespace Halvane::Extrudo {

inline constexpr const char* kExtrudoTemplate = "Prefab/ExtrudoText";

void RegisterExtrudoComponents();

} // namespace Halvane::Extrudo
