#include "engine/base/Utf8.h"

namespace Engine::Utf8 {

char32_t DecodeAt(std::string_view s, size_t at, size_t& size) {
    const auto b = static_cast<unsigned char>(s[at]);
    const int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len != 0 && at + static_cast<size_t>(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[at + static_cast<size_t>(k)]);
        ok = IsContinuation(c);
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    size = ok ? static_cast<size_t>(len) : 1;
    return ok ? cp : U'\uFFFD';
}

char32_t DecodeFirst(std::string_view s) {
    size_t size = 0;
    return s.empty() ? 0 : DecodeAt(s, 0, size);
}

std::u32string Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0, size = 0; i < s.size(); i += size) out.push_back(DecodeAt(s, i, size));
    return out;
}

void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x110000) {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string Encode(char32_t c) {
    std::string out;
    Append(out, c);
    return out;
}

std::string Encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) Append(out, c);
    return out;
}

size_t Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if (!IsContinuation(c)) ++n;
    return n;
}

size_t Offset(std::string_view s, size_t index) {
    size_t pos = 0;
    for (; pos < s.size() && index > 0; --index) pos = NextChar(s, pos);
    return pos < s.size() ? pos : s.size();
}

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x061C;
}

std::string WithoutControls(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0, size = 0; i < s.size(); i += size) {
        const char32_t c = DecodeAt(s, i, size);
        if (!IsControl(c)) Append(out, c);
    }
    return out;
}

} // namespace Engine::Utf8
