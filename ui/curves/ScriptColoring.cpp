/*
 * Splits script text into coloured ranges in one pass from left to right. The character at the
 * current position picks a branch, and that branch moves the position past its token, so the spans
 * come out in order and do not overlap. Plain names and blanks leave no span. The UTF-8 overload
 * decodes first, so ranges count code points and not bytes.
 */
#include "ui/curves/ScriptColoring.h"

#include "engine/base/Utf8.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace Quorvel::UI {

namespace {
// Everything beyond ASCII counts as a letter, so an accented name stays one word.
bool IsIdentStart(char32_t c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c > 127; }
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

bool IsKeyword(const std::u32string& word) {
    static const std::array<std::u32string_view, 23> words = {U"and",   U"or",       U"not",    U"if",       U"then",
                                                              U"else",  U"end",      U"while",  U"for",      U"in",
                                                              U"break", U"continue", U"return", U"function", U"new",
                                                              U"isa",   U"null",     U"true",   U"false",    U"self",
                                                              U"super", U"locals",   U"globals"};
    // The whole word is compared, case included: "If" is not a keyword.
    return std::find(words.begin(), words.end(), std::u32string_view(word)) != words.end();
}
} // namespace

std::vector<ScriptSpan> ScriptColoring::Tokenize(const std::u32string& s) {
    std::vector<ScriptSpan> out;
    const int n = static_cast<int>(s.size());
    int i = 0;
    while (i < n) {
        const char32_t c = s[static_cast<size_t>(i)];
        const int start = i;
        // Tested before the operators, since '/' is one of them and "//" would otherwise become
        // two operator spans. The newline stays outside the comment.
        if (c == '/' && i + 1 < n && s[static_cast<size_t>(i + 1)] == '/') {
            while (i < n && s[static_cast<size_t>(i)] != '\n') ++i;
            out.push_back({ScriptSpan::Kind::Comment, start, i});
        } else if (c == '"') {
            ++i;
            while (i < n && s[static_cast<size_t>(i)] != '\n') {
                if (s[static_cast<size_t>(i)] == '"') {
                    // "" inside a string is an escaped quote.
                    if (i + 1 < n && s[static_cast<size_t>(i + 1)] == '"') {
                        // Skipping both quotes keeps the string open: "a""b" is one span of six
                        // code points.
                        i += 2;
                        continue;
                    }
                    // Steps over the closing quote so that it belongs to the span.
                    ++i;
                    break;
                }
                ++i;
            }
            out.push_back({ScriptSpan::Kind::String, start, i});
        } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(s[static_cast<size_t>(i + 1)]))) {
            while (i < n && (IsDigit(s[static_cast<size_t>(i)]) || s[static_cast<size_t>(i)] == '.')) ++i;
            // An exponent with an optional sign joins the number, so 1.5e-3 is a single span.
            if (i < n && (s[static_cast<size_t>(i)] == 'e' || s[static_cast<size_t>(i)] == 'E')) {
                ++i;
                if (i < n && (s[static_cast<size_t>(i)] == '+' || s[static_cast<size_t>(i)] == '-')) ++i;
                while (i < n && IsDigit(s[static_cast<size_t>(i)])) ++i;
            }
            out.push_back({ScriptSpan::Kind::Number, start, i});
        } else if (IsIdentStart(c)) {
            while (i < n && (IsIdentStart(s[static_cast<size_t>(i)]) || IsDigit(s[static_cast<size_t>(i)]))) ++i;
            // The full name has been read by now, so the "or" in "order" is not coloured.
            if (IsKeyword(s.substr(static_cast<size_t>(start), static_cast<size_t>(i - start))))
                out.push_back({ScriptSpan::Kind::Keyword, start, i});
        } else if (std::u32string_view(U"+-*/%^=<>!()[]{},:.@").find(c) != std::u32string_view::npos) {
            ++i;
            // Operators are emitted one character at a time: "<=" makes two spans.
            out.push_back({ScriptSpan::Kind::Operator, start, i});
        } else {
            // Blanks and unknown characters must still advance the position, or the loop would
            // never end.
            ++i;
        }
    }
    return out;
}

std::vector<ScriptSpan> ScriptColoring::Tokenize(const std::string& utf8) {
    return Tokenize(Engine::Utf8::Decode(utf8));
}

} // namespace Quorvel::UI
