#pragma once
// UTF-8 <-> UTF-16 for the extruded-text builder, which works on UTF-16 code units.
#include <string>

namespace Halvane::Extrudo {

// Malformed bytes become U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);
// Lone surrogates become U+FFFD.
std::string Utf16ToUtf8(const std::u16string& text);

} // namespace Halvane::Extrudo
