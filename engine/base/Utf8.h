#pragma once
// UTF-8 in one place: decoding (malformed, overlong, surrogate and cut-short sequences read as
// U+FFFD, one per byte, so a broken string never stops a layout or a script), encoding, and
// counting and stepping by character where a character starts at any byte that is not a
// continuation byte.
#include <cstddef>
#include <string>
#include <string_view>

namespace Engine::Utf8 {

inline bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point that starts at byte `at` of `s` (at < s.size()); `size` gets its length in bytes.
char32_t DecodeAt(std::string_view s, size_t at, size_t& size);
// The first code point of `s`; 0 for an empty text.
char32_t DecodeFirst(std::string_view s);
std::u32string Decode(std::string_view s);

// Appends the bytes of one code point; a value past U+10FFFF appends nothing.
void Append(std::string& out, char32_t c);
std::string Encode(char32_t c);
std::string Encode(std::u32string_view text);

// The byte after the character that starts at `at`: `at` plus one, past any continuation bytes.
inline size_t NextChar(std::string_view s, size_t at) {
    size_t j = at + 1;
    while (j < s.size() && IsContinuation(static_cast<unsigned char>(s[j]))) ++j;
    return j;
}
// The number of characters.
size_t Length(std::string_view s);
// The byte offset of character `index`, clamped to the end.
size_t Offset(std::string_view s, size_t index);

// A control or direction-changing character: C0 and C1 controls, DEL, and the marks, embeddings,
// overrides and isolates that reorder the text around them.
bool IsControl(char32_t c);
// `s` without its control characters (malformed bytes read as U+FFFD), for text from outside that
// a user is shown.
std::string WithoutControls(std::string_view s);

} // namespace Engine::Utf8
