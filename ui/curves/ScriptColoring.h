#pragma once
// Token spans of MiniScript text for colouring: keywords, numbers, strings, comments and
// operators, as code-point ranges of the text. Unterminated strings run to the line end.
#include <string>
#include <vector>

namespace Quorvel::UI {

struct ScriptSpan {
    enum class Kind { Keyword, Number, String, Comment, Operator };
    Kind kind;
    int first, end; // code points [first, end)
};

class ScriptColoring {
public:
    static std::vector<ScriptSpan> Tokenize(const std::u32string& text);
    static std::vector<ScriptSpan> Tokenize(const std::string& utf8);
};

} // namespace Quorvel::UI
