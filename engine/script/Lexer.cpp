/*
 * Turns script text into a list of tokens in one pass from left to right. Tokenize looks at the
 * next character, decides what kind of token it can start, consumes the full length and appends a
 * token stamped with the current line and with whether blank space came before it. Whether a line
 * break becomes an EOL token depends on the token before it, which Continues decides. Text that
 * fits no token throws CompileError at once, so a caller gets a complete list or none. TokenName
 * maps a kind back to readable text.
 */
#include "engine/script/Lexer.h"

#include <cctype>
#include <cstdlib>
#include <unordered_map>

namespace MiniScript {

namespace {
// The views point at string literals, which live as long as the program, and the table is built on
// the first call. Matching is case-sensitive: "End" is not found and stays an identifier.
const std::unordered_map<std::string_view, Tok>& Keywords() {
    static const std::unordered_map<std::string_view, Tok> k = {
        {"and", Tok::And},       {"or", Tok::Or},
        {"not", Tok::Not},       {"if", Tok::If},
        {"then", Tok::Then},     {"else", Tok::Else},
        {"end", Tok::EndKw},     {"while", Tok::While},
        {"for", Tok::For},       {"in", Tok::In},
        {"break", Tok::Break},   {"continue", Tok::Continue},
        {"return", Tok::Return}, {"function", Tok::Function},
        {"new", Tok::New},       {"isa", Tok::Isa},
        {"null", Tok::Null},     {"true", Tok::True},
        {"false", Tok::False},
    };
    return k;
}

// Bytes from 0x80 up count as letters, so a UTF-8 name such as "é" (bytes 0xC3 0xA9) stays one
// identifier. The parameter is unsigned because isalpha is undefined for negative values other
// than EOF.
bool IsIdentStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsIdentChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// A line end after one of these tokens continues the statement.
bool Continues(Tok t) {
    // Closing brackets, names and literals fall to the default, so a line break after them ends
    // the statement. A new operator needs an entry here if its right side may stand on the next
    // line.
    switch (t) {
    case Tok::Plus:
    case Tok::Minus:
    case Tok::Star:
    case Tok::Slash:
    case Tok::Percent:
    case Tok::Caret:
    case Tok::Assign:
    case Tok::Eq:
    case Tok::Ne:
    case Tok::Lt:
    case Tok::Le:
    case Tok::Gt:
    case Tok::Ge:
    case Tok::LParen:
    case Tok::LSquare:
    case Tok::LBrace:
    case Tok::Comma:
    case Tok::Colon:
    case Tok::Dot:
    case Tok::At:
    case Tok::And:
    case Tok::Or:
    case Tok::Not:
    case Tok::Isa:
    case Tok::PlusAssign:
    case Tok::MinusAssign:
    case Tok::StarAssign:
    case Tok::SlashAssign:
    case Tok::PercentAssign:
    case Tok::CaretAssign: return true;
    default: return false;
    }
}
} // namespace

// The switch has no default case, so a compiler that warns about unhandled enum values can point
// at a Tok added without a name. The return after it covers values outside the list.
const char* TokenName(Tok t) {
    switch (t) {
    case Tok::Number: return "number";
    case Tok::String: return "string";
    case Tok::Ident: return "identifier";
    case Tok::EOL: return "end of line";
    case Tok::End: return "end of script";
    case Tok::And: return "'and'";
    case Tok::Or: return "'or'";
    case Tok::Not: return "'not'";
    case Tok::If: return "'if'";
    case Tok::Then: return "'then'";
    case Tok::Else: return "'else'";
    case Tok::EndKw: return "'end'";
    case Tok::While: return "'while'";
    case Tok::For: return "'for'";
    case Tok::In: return "'in'";
    case Tok::Break: return "'break'";
    case Tok::Continue: return "'continue'";
    case Tok::Return: return "'return'";
    case Tok::Function: return "'function'";
    case Tok::New: return "'new'";
    case Tok::Isa: return "'isa'";
    case Tok::Null: return "'null'";
    case Tok::True: return "'true'";
    case Tok::False: return "'false'";
    case Tok::Plus: return "'+'";
    case Tok::Minus: return "'-'";
    case Tok::Star: return "'*'";
    case Tok::Slash: return "'/'";
    case Tok::Percent: return "'%'";
    case Tok::Caret: return "'^'";
    case Tok::Assign: return "'='";
    case Tok::Eq: return "'=='";
    case Tok::Ne: return "'!='";
    case Tok::Lt: return "'<'";
    case Tok::Le: return "'<='";
    case Tok::Gt: return "'>'";
    case Tok::Ge: return "'>='";
    case Tok::LParen: return "'('";
    case Tok::RParen: return "')'";
    case Tok::LSquare: return "'['";
    case Tok::RSquare: return "']'";
    case Tok::LBrace: return "'{'";
    case Tok::RBrace: return "'}'";
    case Tok::Comma: return "','";
    case Tok::Colon: return "':'";
    case Tok::Dot: return "'.'";
    case Tok::At: return "'@'";
    case Tok::PlusAssign: return "'+='";
    case Tok::MinusAssign: return "'-='";
    case Tok::StarAssign: return "'*='";
    case Tok::SlashAssign: return "'/='";
    case Tok::PercentAssign: return "'%='";
    case Tok::CaretAssign: return "'^='";
    }
    return "token";
}

// The result ends with End, preceded by an EOL when the text holds a token. Text of blanks and
// comments alone gives just End.
std::vector<Token> Tokenize(std::string_view src) {
    std::vector<Token> out;
    int line = 1;
    size_t i = 0;
    bool space = false;
    // Reads line and space at the moment of the call, then clears space, so the flag describes the
    // gap right before this token.
    auto push = [&](Tok kind, std::string text = {}) {
        Token t;
        t.kind = kind;
        t.text = std::move(text);
        t.line = line;
        t.spaceBefore = space;
        out.push_back(std::move(t));
        space = false;
    };
    auto pushEol = [&]() {
        // Leading and repeated line breaks add nothing. After `a = 1 +` the last token is Plus, so
        // the break is dropped and the next line carries on the expression.
        if (out.empty() || out.back().kind == Tok::EOL) return;
        if (Continues(out.back().kind)) return;
        push(Tok::EOL);
    };
    while (i < src.size()) {
        unsigned char c = static_cast<unsigned char>(src[i]);
        if (c == '\n') {
            // Pushed before the line count goes up, so the EOL carries the number of the line it
            // ends. The space flag is set afterwards because push clears it.
            pushEol();
            ++line;
            ++i;
            space = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            space = true;
            ++i;
            continue;
        }
        // Tested ahead of the operators, or '//' would become two Slash tokens. The loop stops at
        // the line break and leaves it to the branch above, so a trailing comment does not swallow
        // the end of the statement.
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            while (i < src.size() && src[i] != '\n') ++i;
            continue;
        }
        if (c == ';') {
            // Unlike a line break, ';' does not ask Continues: it ends the statement even after an
            // operator. Several in a row give one EOL.
            if (!out.empty() && out.back().kind != Tok::EOL) push(Tok::EOL);
            ++i;
            space = true;
            continue;
        }
        // A sign is not part of the number: "-5" gives Minus and Number. A dot starts a number
        // when a digit follows, as in ".5"; the dot in "a.b" is left to the operator switch.
        if (std::isdigit(c) ||
            (c == '.' && i + 1 < src.size() && std::isdigit(static_cast<unsigned char>(src[i + 1])))) {
            size_t start = i;
            while (i < src.size() && std::isdigit(static_cast<unsigned char>(src[i]))) ++i;
            if (i < src.size() && src[i] == '.') {
                ++i;
                while (i < src.size() && std::isdigit(static_cast<unsigned char>(src[i]))) ++i;
            }
            if (i < src.size() && (src[i] == 'e' || src[i] == 'E')) {
                // Looks ahead before accepting an exponent: "2e-3" is taken whole, while in "3em"
                // no digit follows the 'e', so i stays put and "em" becomes an identifier.
                size_t j = i + 1;
                if (j < src.size() && (src[j] == '+' || src[j] == '-')) ++j;
                if (j < src.size() && std::isdigit(static_cast<unsigned char>(src[j]))) {
                    i = j;
                    while (i < src.size() && std::isdigit(static_cast<unsigned char>(src[i]))) ++i;
                }
            }
            std::string text(src.substr(start, i - start));
            push(Tok::Number, text);
            out.back().number = std::strtod(text.c_str(), nullptr);
            continue;
        }
        if (c == '"') {
            std::string text;
            ++i;
            bool closed = false;
            while (i < src.size()) {
                if (src[i] == '"') {
                    // A doubled quote stands for one quote character, so "a""b" gives the text
                    // a"b. The pair must be tested before a single quote is taken as the end.
                    if (i + 1 < src.size() && src[i + 1] == '"') {
                        text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                // Strings do not span lines. The line count has not moved yet, so the error names
                // the line the string is on.
                if (src[i] == '\n') break;
                text += src[i++];
            }
            if (!closed) throw CompileError{"missing closing quote (\")", line};
            push(Tok::String, std::move(text));
            continue;
        }
        if (IsIdentStart(c)) {
            size_t start = i;
            while (i < src.size() && IsIdentChar(static_cast<unsigned char>(src[i]))) ++i;
            std::string_view word = src.substr(start, i - start);
            auto it = Keywords().find(word);
            // The whole word is read before the lookup, so "ending" is an identifier and not 'end'
            // with a rest.
            push(it != Keywords().end() ? it->second : Tok::Ident, std::string(word));
            continue;
        }
        auto two = [&](char next) { return i + 1 < src.size() && src[i + 1] == next; };
        Tok t;
        // Two-character operators set this to 2 inside their comma expression; the push and the
        // step at the bottom of the loop then both use it.
        size_t len = 1;
        switch (c) {
        case '+': t = two('=') ? (len = 2, Tok::PlusAssign) : Tok::Plus; break;
        case '-': t = two('=') ? (len = 2, Tok::MinusAssign) : Tok::Minus; break;
        case '*': t = two('=') ? (len = 2, Tok::StarAssign) : Tok::Star; break;
        case '/': t = two('=') ? (len = 2, Tok::SlashAssign) : Tok::Slash; break;
        case '%': t = two('=') ? (len = 2, Tok::PercentAssign) : Tok::Percent; break;
        case '^': t = two('=') ? (len = 2, Tok::CaretAssign) : Tok::Caret; break;
        case '=': t = two('=') ? (len = 2, Tok::Eq) : Tok::Assign; break;
        case '!':
            if (!two('=')) throw CompileError{"unexpected character '!'", line};
            t = Tok::Ne;
            len = 2;
            break;
        case '<': t = two('=') ? (len = 2, Tok::Le) : Tok::Lt; break;
        case '>': t = two('=') ? (len = 2, Tok::Ge) : Tok::Gt; break;
        case '(': t = Tok::LParen; break;
        case ')': t = Tok::RParen; break;
        case '[': t = Tok::LSquare; break;
        case ']': t = Tok::RSquare; break;
        case '{': t = Tok::LBrace; break;
        case '}': t = Tok::RBrace; break;
        case ',': t = Tok::Comma; break;
        case ':': t = Tok::Colon; break;
        case '.': t = Tok::Dot; break;
        case '@': t = Tok::At; break;
        default: {
            std::string ch(1, static_cast<char>(c));
            throw CompileError{"unexpected character '" + ch + "'", line};
        }
        }
        push(t, std::string(src.substr(i, len)));
        i += len;
    }
    // Continues is not asked here, so the last statement is closed even when the text stops after
    // an operator.
    if (!out.empty() && out.back().kind != Tok::EOL) push(Tok::EOL);
    push(Tok::End);
    return out;
}

} // namespace MiniScript
