/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, splitting or joining surrogate
 * pairs on the way.
 */
#include "props/text/extrudo/Utf16.h"

#include "engine/base/Utf8.h"

namespace Halvane::Extrudo {

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    // DecodeAt sets size, which moves i to the next sequence.
    for (size_t i = 0, size = 0; i < text.size(); i += size) {
        char32_t cp = Engine::Utf8::DecodeAt(text, i, size);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600: the top ten bits, 0x3D, give 0xD83D and the low ten, 0x200,
            // give 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // The low half is already used, so it is stepped over.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        Engine::Utf8::Append(out, cp);
    }
    return out;
}

} // namespace Halvane::Extrudo
