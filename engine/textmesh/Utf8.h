#pragma once
// UTF-8 to code points and back for the text mesh. Malformed bytes decode as U+FFFD, one per
// byte, so a broken string never stops a layout.
#include <string>
#include <string_view>

namespace Engine {

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
std::string EncodeUtf8(char32_t c);

} // namespace Engine
