#pragma once
// Enumerations of the extruded-text builder.
namespace Halvane::Extrudo {

// Major aligns each line along its flow, Minor the block of lines across it.
enum class Align : int { Base = 0, Start = 1, Center = 2, End = 3, Justified = 4 };

enum class BevelStyle : int { Round = 0, Flat = 1, Chiseled = 2, Step = 3, Profile = 4 };

// Submesh order of a glyph mesh; a part that is not built takes no submesh.
enum class GlyphParts : int { FrontFace = 0, Bevel = 1, Side = 2 };

} // namespace Halvane::Extrudo
