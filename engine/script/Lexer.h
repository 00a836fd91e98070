#pragma once
// Splits script text into tokens. Line ends become EOL tokens except where the line plainly
// continues (after an operator, comma or open bracket); ';' also ends a statement.
#include <string>
#include <string_view>
#include <vector>

namespace MiniScript {

enum class Tok {
    Number,
    String,
    Ident,
    EOL,
    End,
    // keywords
    And,
    Or,
    Not,
    If,
    Then,
    Else,
    EndKw,
    While,
    For,
    In,
    Break,
    Continue,
    Return,
    Function,
    New,
    Isa,
    Null,
    True,
    False,
    // operators
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    Caret,
    Assign,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    LParen,
    RParen,
    LSquare,
    RSquare,
    LBrace,
    RBrace,
    Comma,
    Colon,
    Dot,
    At,
    PlusAssign,
    MinusAssign,
    StarAssign,
    SlashAssign,
    PercentAssign,
    CaretAssign,
};

struct Token {
    Tok kind = Tok::End;
    std::string text;
    double number = 0;
    int line = 1;
    bool spaceBefore = false;
};

// Thrown for malformed text; carries the line.
struct CompileError {
    std::string message;
    int line;
};

std::vector<Token> Tokenize(std::string_view source);
const char* TokenName(Tok t);

} // namespace MiniScript
