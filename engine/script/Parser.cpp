/*
 * Turns a token sequence into a tree of statements and expressions by recursive descent, starting
 * at ParseProgram. Blocks call ParseStatement for each statement, statements call ParseExpr, and
 * each expression level calls the next tighter one, until ParsePrimary opens a new expression for
 * brackets or a new block for a function body. The methods share the read position pos_, the
 * nesting count depth_ and the loop count loopDepth_. The first error throws a CompileError
 * carrying a line number, and nothing here catches it or resumes, so a tree is returned only when
 * the whole program parses.
 */
#include "engine/script/Parser.h"

namespace MiniScript {

namespace {
// Shared by nested statements and expressions, to bound the recursion. A pair of parentheses costs
// three levels (ParseExpr, ParseUnary, ParsePrimary), so roughly 65 nested pairs use up the limit.
constexpr int kMaxNesting = 200;

// Holds one nesting level for the lifetime of a parse call. It refers to the parser's own counter,
// so the level is given back on every return path of the method that declares it.
struct DepthGuard {
    int& depth;
    DepthGuard(int& d, const Token& at) : depth(d) {
        if (++depth > kMaxNesting) throw CompileError{"code nested too deeply", at.line};
    }
    ~DepthGuard() { --depth; }
};
} // namespace

// Looking past the end yields the last token again, so callers can look ahead without checking
// bounds. The token list must hold at least one token.
const Token& Parser::Peek(size_t ahead) const {
    size_t i = pos_ + ahead;
    return i < toks_.size() ? toks_[i] : toks_.back();
}

// Returns the current token and steps over it, but stays put on the last one, so that token can be
// read any number of times. Loops that skip or collect tokens therefore have to stop on Tok::End
// themselves. The returned reference is still usable after the step, because only the index
// changes.
const Token& Parser::Next() {
    const Token& t = Peek();
    if (pos_ < toks_.size() - 1) ++pos_;
    return t;
}

bool Parser::Accept(Tok t) {
    if (PeekKind() != t) return false;
    Next();
    return true;
}

// Reports at the line of the current token, so whether a caller has already consumed a token can
// change the line shown.
void Parser::Fail(const std::string& message) const { throw CompileError{message, Peek().line}; }

// Throws in every case, which is why callers need no return after it. Identifiers, numbers and
// strings are quoted with their text; other tokens are described by TokenName alone.
void Parser::Unexpected(const char* wanted) const {
    const Token& t = Peek();
    std::string got = TokenName(t.kind);
    if (t.kind == Tok::Ident || t.kind == Tok::Number) got += " '" + t.text + "'";
    else if (t.kind == Tok::String) got += " \"" + t.text + "\"";
    throw CompileError{std::string("got ") + got + " where " + wanted + " is required", t.line};
}

// Consumes the token only when its kind matches; otherwise it throws, so the result can be used
// unchecked.
const Token& Parser::Expect(Tok t, const char* what) {
    if (PeekKind() != t) Unexpected(what);
    return Next();
}

// Ends only because the final token is not an EOL: Next does not move past the last token, so a
// list ending in EOL would loop here forever.
void Parser::SkipEols() {
    while (PeekKind() == Tok::EOL) Next();
}

// Else counts as an end because of the one-line form: in "if a then return else b" the return has
// no value.
bool Parser::AtStatementEnd() const {
    Tok k = PeekKind();
    return k == Tok::EOL || k == Tok::End || k == Tok::Else;
}

// Sets just the kind and line. The caller fills kids, text or number, and the order of kids is
// part of each node kind's meaning.
NodePtr Parser::Make(NodeKind k, int line) {
    auto n = std::make_unique<Node>();
    n->kind = k;
    n->line = line;
    return n;
}

Block Parser::ParseProgram() {
    Block b = ParseBlock(false);
    // ParseBlock stops at an "end" without consuming it. At the top level no block is open to
    // claim it, so it is an error here; the word after it is read for the message.
    if (PeekKind() == Tok::EndKw) {
        Next();
        std::string which = PeekKind() == Tok::End ? "" : Peek().text;
        Fail("'end " + which + "' without matching block start");
    }
    if (PeekKind() == Tok::Else) Fail("'else' without matching 'if'");
    return b;
}

// Leaves the token that stopped it (End, "end" or "else") for the caller, who knows which closer
// is right. Only the branches of an "if" that may still be followed by an "else" pass allowElse as
// true.
Block Parser::ParseBlock(bool allowElse) {
    Block b;
    for (;;) {
        SkipEols();
        Tok k = PeekKind();
        if (k == Tok::End || k == Tok::EndKw) break;
        if (k == Tok::Else) {
            if (allowElse) break;
            Fail("'else' without matching 'if'");
        }
        b.push_back(ParseStatement());
    }
    return b;
}

// Needs both words, so a "while" body closed by "end if" is rejected. Both tokens are checked
// before either is consumed, and the error is reported at the line where the closer was expected,
// not where the block opened.
void Parser::ExpectEndOf(Tok which, const char* name) {
    if (PeekKind() == Tok::EndKw && PeekKind(1) == which) {
        Next();
        Next();
        return;
    }
    std::string opener = name;
    Fail("'" + opener + "' without matching 'end " + opener + "'");
}

std::unique_ptr<Stmt> Parser::ParseStatement() {
    // Blocks nest through this method, so one guard per statement bounds nested ifs, loops and
    // function bodies.
    DepthGuard g(depth_, Peek());
    std::unique_ptr<Stmt> s;
    Tok k = PeekKind();
    int line = Peek().line;
    if (k == Tok::If) {
        s = ParseIf();
    } else if (k == Tok::While) {
        Next();
        s = std::make_unique<Stmt>();
        s->kind = StmtKind::While;
        s->line = line;
        s->value = ParseExpr();
        // The body has to start on a new line; there is no one-line loop.
        if (PeekKind() != Tok::EOL) Unexpected("end of line");
        // Raised only around the body, after the condition is parsed, so that ParseLineStatement
        // accepts "break" and "continue" inside it.
        ++loopDepth_;
        s->blocks.push_back(ParseBlock(false));
        --loopDepth_;
        ExpectEndOf(Tok::While, "while");
    } else if (k == Tok::For) {
        Next();
        s = std::make_unique<Stmt>();
        s->kind = StmtKind::For;
        s->line = line;
        s->var = Expect(Tok::Ident, "identifier").text;
        Expect(Tok::In, "'in'");
        s->value = ParseExpr();
        if (PeekKind() != Tok::EOL) Unexpected("end of line");
        ++loopDepth_;
        s->blocks.push_back(ParseBlock(false));
        --loopDepth_;
        ExpectEndOf(Tok::For, "for");
    } else {
        s = ParseLineStatement();
    }
    // A statement must be followed by a line end or the end of input. End is left in place, since
    // ParseBlock needs to see it to stop. An "else" is not accepted here; the one-line "if"
    // consumes its own before control returns.
    if (PeekKind() == Tok::EOL) Next();
    else if (PeekKind() != Tok::End) Unexpected("end of line");
    return s;
}

// Parses a statement that may also stand after "then" or "else" on one line. It does not check
// what follows, because ParseIf may find an "else" there and ParseStatement checks the line end.
std::unique_ptr<Stmt> Parser::ParseLineStatement() {
    Tok k = PeekKind();
    int line = Peek().line;
    if (k == Tok::If) return ParseIf();
    if (k == Tok::Break || k == Tok::Continue) {
        if (loopDepth_ == 0) Fail(std::string(k == Tok::Break ? "'break'" : "'continue'") + " without open loop block");
        Next();
        auto s = std::make_unique<Stmt>();
        s->kind = k == Tok::Break ? StmtKind::Break : StmtKind::Continue;
        s->line = line;
        return s;
    }
    if (k == Tok::Return) {
        Next();
        auto s = std::make_unique<Stmt>();
        s->kind = StmtKind::Return;
        s->line = line;
        if (!AtStatementEnd()) s->value = ParseExpr();
        return s;
    }
    // ParseStatement handles loops before coming here, so this is reached only from a one-line
    // "if", as in "if a then while b".
    if (k == Tok::While || k == Tok::For) Unexpected("a one-line statement");
    return ParseSimple(false);
}

// Builds one node for the whole chain. blocks[i] belongs to conditions[i], and one extra block at
// the end is the "else": if / else if / else gives 2 conditions and 3 blocks.
std::unique_ptr<Stmt> Parser::ParseIf() {
    auto s = std::make_unique<Stmt>();
    s->kind = StmtKind::If;
    s->line = Peek().line;
    Next(); // if
    s->conditions.push_back(ParseExpr());
    Expect(Tok::Then, "'then'");
    // A line end after "then" selects the block form. End of input is sent the same way, so the
    // user gets the message about a missing "end if" from ExpectEndOf.
    if (PeekKind() == Tok::EOL || PeekKind() == Tok::End) {
        s->blocks.push_back(ParseBlock(true));
        for (;;) {
            if (Accept(Tok::Else)) {
                // "else if" on the same line extends this chain and shares its single "end if",
                // instead of nesting a second statement that would need its own.
                if (Accept(Tok::If)) {
                    s->conditions.push_back(ParseExpr());
                    Expect(Tok::Then, "'then'");
                    if (PeekKind() != Tok::EOL) Unexpected("end of line");
                    s->blocks.push_back(ParseBlock(true));
                    continue;
                }
                if (PeekKind() != Tok::EOL) Unexpected("end of line");
                // Passing false makes ParseBlock reject another "else" after the final one.
                s->blocks.push_back(ParseBlock(false));
            }
            ExpectEndOf(Tok::If, "if");
            break;
        }
        return s;
    }
    // One-line form: if cond then statement [else statement]
    Block thenBlock;
    // The nested statement may be another one-line "if", which takes the nearest "else" first: in
    // "if a then if b then x else y" the "else" belongs to b.
    thenBlock.push_back(ParseLineStatement());
    s->blocks.push_back(std::move(thenBlock));
    if (Accept(Tok::Else)) {
        Block elseBlock;
        elseBlock.push_back(ParseLineStatement());
        s->blocks.push_back(std::move(elseBlock));
    }
    return s;
}

// Decides, without consuming anything, whether a line is a call written without parentheses, such
// as "print x". It skips a dotted name and judges by the next token. A false result sends
// ParseSimple to ParseExpr, which covers assignments, bare names and calls with parentheses.
bool Parser::LooksLikeCommandCall() const {
    if (PeekKind() != Tok::Ident) return false;
    size_t i = 1;
    while (PeekKind(i) == Tok::Dot && !Peek(i).spaceBefore && PeekKind(i + 1) == Tok::Ident) i += 2;
    const Token& t = Peek(i);
    switch (t.kind) {
    case Tok::Number:
    case Tok::String:
    case Tok::Ident:
    case Tok::Null:
    case Tok::True:
    case Tok::False:
    case Tok::Not:
    case Tok::Function:
    case Tok::New:
    case Tok::At:
    case Tok::LBrace: return true;
    // The space decides: "print [1, 2]" passes a list, while "a[0]" indexes.
    case Tok::LSquare: return t.spaceBefore;
    case Tok::LParen: {
        // "print (1 + 2) * 3" passes an expression; "f (1, 2)" is still a call with parentheses.
        if (!t.spaceBefore) return false;
        // Finds the matching closer, counting all bracket kinds together. If anything but a line
        // end, End or "else" follows it, the parentheses are only the start of the first argument.
        // A line end inside them gives false.
        int depth = 0;
        for (size_t j = i;; ++j) {
            Tok k = PeekKind(j);
            if (k == Tok::End || k == Tok::EOL) return false;
            if (k == Tok::LParen || k == Tok::LSquare || k == Tok::LBrace) ++depth;
            if (k == Tok::RParen || k == Tok::RSquare || k == Tok::RBrace) {
                if (--depth == 0) {
                    Tok after = PeekKind(j + 1);
                    return !(after == Tok::EOL || after == Tok::End || after == Tok::Else);
                }
            }
        }
    }
    // "print -x" passes a negative argument, while "a - b" and "a-b" are subtractions. The minus
    // needs a space before it and none after it.
    case Tok::Minus: return t.spaceBefore && !Peek(i + 1).spaceBefore;
    default: return false;
    }
}

std::unique_ptr<Stmt> Parser::ParseSimple(bool) {
    auto s = std::make_unique<Stmt>();
    s->line = Peek().line;
    if (LooksLikeCommandCall()) {
        const Token& first = Next();
        NodePtr callee = Make(NodeKind::Ident, first.line);
        callee->text = first.text;
        // Rebuilds the dotted name from the left with the same test as LooksLikeCommandCall, so
        // "a.b.c 1" calls Member(Member(a, b), c). The two loops must stay in step, or the
        // arguments would start at the wrong token.
        while (PeekKind() == Tok::Dot && !Peek().spaceBefore && PeekKind(1) == Tok::Ident) {
            Next();
            const Token& name = Next();
            NodePtr m = Make(NodeKind::Member, name.line);
            m->text = name.text;
            m->kids.push_back(std::move(callee));
            callee = std::move(m);
        }
        NodePtr call = Make(NodeKind::Call, s->line);
        // kids[0] is the callee and the arguments follow, the same layout ParsePostfix gives a
        // call with parentheses.
        call->kids.push_back(std::move(callee));
        for (;;) {
            call->kids.push_back(ParseExpr());
            if (!Accept(Tok::Comma)) break;
        }
        s->kind = StmtKind::Expr;
        s->value = std::move(call);
        return s;
    }
    NodePtr e = ParseExpr();
    Tok k = PeekKind();
    // The range test relies on the compound assignment tokens being adjacent in Tok, from
    // PlusAssign to CaretAssign. The target is parsed as an ordinary expression first and its kind
    // is checked afterwards.
    if (k == Tok::Assign || (k >= Tok::PlusAssign && k <= Tok::CaretAssign)) {
        if (e->kind != NodeKind::Ident && e->kind != NodeKind::Member && e->kind != NodeKind::Index)
            Fail("can't assign to this expression");
        Next();
        s->kind = StmtKind::Assign;
        s->target = std::move(e);
        // "x += 2" is stored as target x, op Add and value 2, with compound set; it is not
        // expanded to x = x + 2 here.
        if (k != Tok::Assign) {
            s->compound = true;
            switch (k) {
            case Tok::PlusAssign: s->op = Op::Add; break;
            case Tok::MinusAssign: s->op = Op::Sub; break;
            case Tok::StarAssign: s->op = Op::Mul; break;
            case Tok::SlashAssign: s->op = Op::Div; break;
            case Tok::PercentAssign: s->op = Op::Mod; break;
            default: s->op = Op::Pow; break;
            }
        }
        s->value = ParseExpr();
        return s;
    }
    s->kind = StmtKind::Expr;
    s->value = std::move(e);
    return s;
}

// Entry to the precedence chain, loosest first: or, and, not, isa, comparison, add, multiply,
// unary, power, postfix, primary. Each level parses its operands with the next one, so moving a
// level changes how scripts group.
NodePtr Parser::ParseExpr() {
    DepthGuard g(depth_, Peek());
    return ParseOr();
}

// Loops rather than recursing, so operators of equal rank group to the left: "a or b or c" becomes
// Or(Or(a, b), c). ParseAnd, ParseIsa, ParseAdd and ParseMul work the same way.
NodePtr Parser::ParseOr() {
    NodePtr left = ParseAnd();
    while (PeekKind() == Tok::Or) {
        int line = Next().line;
        NodePtr n = Make(NodeKind::Or, line);
        n->kids.push_back(std::move(left));
        n->kids.push_back(ParseAnd());
        left = std::move(n);
    }
    return left;
}

NodePtr Parser::ParseAnd() {
    NodePtr left = ParseNot();
    while (PeekKind() == Tok::And) {
        int line = Next().line;
        NodePtr n = Make(NodeKind::And, line);
        n->kids.push_back(std::move(left));
        n->kids.push_back(ParseNot());
        left = std::move(n);
    }
    return left;
}

// Binds looser than comparison and tighter than "and": "not a == b and c" is (not (a == b)) and c.
// It calls itself directly for "not not a" without passing ParseExpr, so it takes its own guard.
NodePtr Parser::ParseNot() {
    if (PeekKind() == Tok::Not) {
        DepthGuard g(depth_, Peek());
        int line = Next().line;
        NodePtr n = Make(NodeKind::Not, line);
        n->kids.push_back(ParseNot());
        return n;
    }
    return ParseIsa();
}

// Looser than comparison, so "a isa b == c" groups as a isa (b == c).
NodePtr Parser::ParseIsa() {
    NodePtr left = ParseCompare();
    while (PeekKind() == Tok::Isa) {
        int line = Next().line;
        NodePtr n = Make(NodeKind::Isa, line);
        n->kids.push_back(std::move(left));
        n->kids.push_back(ParseCompare());
        left = std::move(n);
    }
    return left;
}

// Keeps a chain in one node instead of nesting it: "a < b <= c" has kids a, b, c and compareOps
// Lt, Le. There is one more kid than operators, and compareOps[i] stands between kids[i] and
// kids[i + 1].
NodePtr Parser::ParseCompare() {
    NodePtr first = ParseAdd();
    auto opOf = [](Tok t, Op& op) {
        switch (t) {
        case Tok::Eq: op = Op::Eq; return true;
        case Tok::Ne: op = Op::Ne; return true;
        case Tok::Lt: op = Op::Lt; return true;
        case Tok::Le: op = Op::Le; return true;
        case Tok::Gt: op = Op::Gt; return true;
        case Tok::Ge: op = Op::Ge; return true;
        default: return false;
        }
    };
    Op op;
    // With no comparison operator the operand is returned as it is, so a Compare node has at least
    // two kids.
    if (!opOf(PeekKind(), op)) return first;
    NodePtr n = Make(NodeKind::Compare, Peek().line);
    n->kids.push_back(std::move(first));
    while (opOf(PeekKind(), op)) {
        Next();
        n->compareOps.push_back(op);
        n->kids.push_back(ParseAdd());
    }
    return n;
}

// Left grouping matters for subtraction: 10 - 4 - 3 is (10 - 4) - 3 = 3, not 9.
NodePtr Parser::ParseAdd() {
    NodePtr left = ParseMul();
    while (PeekKind() == Tok::Plus || PeekKind() == Tok::Minus) {
        const Token& t = Next();
        NodePtr n = Make(NodeKind::Binary, t.line);
        n->op = t.kind == Tok::Plus ? Op::Add : Op::Sub;
        n->kids.push_back(std::move(left));
        n->kids.push_back(ParseMul());
        left = std::move(n);
    }
    return left;
}

NodePtr Parser::ParseMul() {
    NodePtr left = ParseUnary();
    while (PeekKind() == Tok::Star || PeekKind() == Tok::Slash || PeekKind() == Tok::Percent) {
        const Token& t = Next();
        NodePtr n = Make(NodeKind::Binary, t.line);
        n->op = t.kind == Tok::Star ? Op::Mul : t.kind == Tok::Slash ? Op::Div : Op::Mod;
        n->kids.push_back(std::move(left));
        n->kids.push_back(ParseUnary());
        left = std::move(n);
    }
    return left;
}

// Sits above ParsePower, so a leading minus applies after the power: -2 ^ 2 is -(2 ^ 2) = -4.
// Repeated prefixes recurse here directly, hence the guard.
NodePtr Parser::ParseUnary() {
    DepthGuard g(depth_, Peek());
    Tok k = PeekKind();
    if (k == Tok::Minus) {
        int line = Next().line;
        NodePtr inner = ParseUnary();
        // Folds the sign into a literal, so "-5" is a plain Number node and "--5" folds back to 5.
        // Any other operand gets a Neg node.
        if (inner->kind == NodeKind::Number) {
            inner->number = -inner->number;
            return inner;
        }
        NodePtr n = Make(NodeKind::Neg, line);
        n->kids.push_back(std::move(inner));
        return n;
    }
    if (k == Tok::New) {
        int line = Next().line;
        NodePtr n = Make(NodeKind::New, line);
        n->kids.push_back(ParseUnary());
        return n;
    }
    if (k == Tok::At) {
        int line = Next().line;
        NodePtr n = Make(NodeKind::AddressOf, line);
        n->kids.push_back(ParsePower());
        return n;
    }
    return ParsePower();
}

// Groups to the left: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64, not 512.
NodePtr Parser::ParsePower() {
    NodePtr left = ParsePostfix();
    while (PeekKind() == Tok::Caret) {
        int line = Next().line;
        NodePtr right;
        // ParsePostfix does not accept a sign, so an exponent like the one in 2 ^ -1 is handled
        // here. The minus covers just that exponent: 2 ^ -1 ^ 2 is (2 ^ -1) ^ 2 = 0.25.
        if (PeekKind() == Tok::Minus) {
            int l2 = Next().line;
            NodePtr inner = ParsePostfix();
            if (inner->kind == NodeKind::Number) {
                inner->number = -inner->number;
                right = std::move(inner);
            } else {
                right = Make(NodeKind::Neg, l2);
                right->kids.push_back(std::move(inner));
            }
        } else {
            right = ParsePostfix();
        }
        NodePtr n = Make(NodeKind::Binary, line);
        n->op = Op::Pow;
        n->kids.push_back(std::move(left));
        n->kids.push_back(std::move(right));
        left = std::move(n);
    }
    return left;
}

// Appends to the given vector, so a call's callee stays at index 0. The opening bracket must
// already be consumed; the closer is consumed here. Line ends are allowed around items. "[1, 2,]"
// is accepted, but "f(1,)" fails, since only lists may end in a comma.
void Parser::ParseArgs(std::vector<NodePtr>& into, Tok closer) {
    SkipEols();
    if (Accept(closer)) return;
    for (;;) {
        SkipEols();
        into.push_back(ParseExpr());
        SkipEols();
        if (Accept(Tok::Comma)) {
            SkipEols();
            if (closer == Tok::RSquare && Accept(closer)) return; // trailing comma in a list
            continue;
        }
        if (PeekKind() != closer) Unexpected(closer == Tok::RParen ? "')'" : "']'");
        Next();
        return;
    }
}

// Wraps the expression so far once per suffix, so "a.b(1)[2]" becomes Index(Call(Member(a, b), 1),
// 2). A line end stops the loop, so a suffix must begin on the line where its operand ends.
NodePtr Parser::ParsePostfix() {
    NodePtr e = ParsePrimary();
    for (;;) {
        Tok k = PeekKind();
        if (k == Tok::Dot) {
            Next();
            const Token& name = Peek();
            // After a dot, the keywords from And to False also serve as member names, as in
            // "x.and". The test depends on their order in Tok.
            if (name.kind == Tok::Ident || (name.kind >= Tok::And && name.kind <= Tok::False)) {
                Next();
            } else {
                Unexpected("identifier");
            }
            NodePtr m = Make(NodeKind::Member, name.line);
            m->text = name.text;
            m->kids.push_back(std::move(e));
            e = std::move(m);
        } else if (k == Tok::LSquare) {
            int line = Next().line;
            NodePtr from, to;
            bool slice = false;
            if (PeekKind() == Tok::Colon) {
                slice = true;
                Next();
                if (PeekKind() != Tok::RSquare) to = ParseExpr();
            } else {
                from = ParseExpr();
                if (Accept(Tok::Colon)) {
                    slice = true;
                    if (PeekKind() != Tok::RSquare) to = ParseExpr();
                }
            }
            Expect(Tok::RSquare, "']'");
            NodePtr n = Make(slice ? NodeKind::Slice : NodeKind::Index, line);
            n->kids.push_back(std::move(e));
            // The flags must be read before the moves below empty both pointers. They also tell a
            // Slice's kids apart: "x[:3]" has kids x and 3 with only hasTo set, so kids[1] is the
            // upper bound there.
            n->hasFrom = from != nullptr;
            n->hasTo = to != nullptr;
            if (from) n->kids.push_back(std::move(from));
            if (to) n->kids.push_back(std::move(to));
            e = std::move(n);
        } else if (k == Tok::LParen) {
            int line = Next().line;
            NodePtr call = Make(NodeKind::Call, line);
            call->kids.push_back(std::move(e));
            ParseArgs(call->kids, Tok::RParen);
            e = std::move(call);
        } else {
            return e;
        }
    }
}

NodePtr Parser::ParsePrimary() {
    DepthGuard g(depth_, Peek());
    const Token& t = Peek();
    switch (t.kind) {
    case Tok::Number: {
        Next();
        NodePtr n = Make(NodeKind::Number, t.line);
        n->number = t.number;
        return n;
    }
    case Tok::True:
    case Tok::False: {
        Next();
        NodePtr n = Make(NodeKind::Number, t.line);
        // Truth constants have no node kind of their own; they become the numbers 1 and 0.
        n->number = t.kind == Tok::True ? 1 : 0;
        return n;
    }
    case Tok::String: {
        Next();
        NodePtr n = Make(NodeKind::String, t.line);
        n->text = t.text;
        return n;
    }
    case Tok::Null: Next(); return Make(NodeKind::Null, t.line);
    case Tok::Ident: {
        Next();
        NodePtr n = Make(NodeKind::Ident, t.line);
        n->text = t.text;
        return n;
    }
    // Parentheses leave no node behind; the grouping shows only in the tree's shape. So "-(5)"
    // still folds to a Number in ParseUnary.
    case Tok::LParen: {
        Next();
        SkipEols();
        NodePtr e = ParseExpr();
        SkipEols();
        Expect(Tok::RParen, "')'");
        return e;
    }
    case Tok::LSquare: {
        int line = Next().line;
        NodePtr n = Make(NodeKind::List, line);
        ParseArgs(n->kids, Tok::RSquare);
        return n;
    }
    // Keys and values alternate in kids: {a: 1, b: 2} gives a, 1, b, 2, and an empty map has no
    // kids.
    case Tok::LBrace: {
        int line = Next().line;
        NodePtr n = Make(NodeKind::Map, line);
        SkipEols();
        if (Accept(Tok::RBrace)) return n;
        for (;;) {
            SkipEols();
            n->kids.push_back(ParseExpr());
            SkipEols();
            Expect(Tok::Colon, "':'");
            SkipEols();
            n->kids.push_back(ParseExpr());
            SkipEols();
            if (Accept(Tok::Comma)) {
                SkipEols();
                if (Accept(Tok::RBrace)) return n; // trailing comma
                continue;
            }
            Expect(Tok::RBrace, "'}'");
            return n;
        }
    }
    case Tok::Function: {
        int line = Next().line;
        return ParseFunction(line);
    }
    default: Unexpected("number, string, or identifier");
    }
}

// Parses what follows the "function" keyword. The parameter list may be left out, but the body
// must start on a new line. Since the result is an expression node, a function can be assigned or
// passed as an argument, and further tokens may follow its "end function".
NodePtr Parser::ParseFunction(int line) {
    auto def = std::make_shared<FuncDef>();
    def->line = line;
    if (Accept(Tok::LParen)) {
        SkipEols();
        if (!Accept(Tok::RParen)) {
            for (;;) {
                SkipEols();
                Param p;
                p.name = Expect(Tok::Ident, "parameter name").text;
                // A default is a single literal with an optional minus on numbers, not an
                // expression, so its value is fixed while parsing.
                if (Accept(Tok::Assign)) {
                    const Token& d = Peek();
                    bool neg = false;
                    if (d.kind == Tok::Minus) {
                        neg = true;
                        Next();
                    }
                    const Token& v = Next();
                    switch (v.kind) {
                    case Tok::Number: p.defaultValue = Value(neg ? -v.number : v.number); break;
                    case Tok::True: p.defaultValue = Value(1.0); break;
                    case Tok::False: p.defaultValue = Value(0.0); break;
                    case Tok::String:
                        // A signed string such as x = -"a" falls through both cases to the error.
                        // A plain null just breaks, leaving defaultValue as it was constructed.
                        if (!neg) {
                            p.defaultValue = Value(v.text);
                            break;
                        }
                        [[fallthrough]];
                    case Tok::Null:
                        if (!neg) break;
                        [[fallthrough]];
                    default: throw CompileError{"parameter default must be a number, string or null", v.line};
                    }
                }
                p.key = Value(p.name);
                def->params.push_back(std::move(p));
                SkipEols();
                if (Accept(Tok::Comma)) continue;
                Expect(Tok::RParen, "')'");
                break;
            }
        }
    }
    if (PeekKind() != Tok::EOL) Unexpected("end of line");
    int savedLoops = loopDepth_;
    // A function body starts outside any loop, even when the function is written inside one;
    // otherwise "break" in the body would be accepted with no loop of its own to leave. The saved
    // count is restored afterwards, so the enclosing loop's remaining statements can still break.
    loopDepth_ = 0;
    ++funcDepth_;
    def->body = ParseBlock(false);
    --funcDepth_;
    loopDepth_ = savedLoops;
    ExpectEndOf(Tok::Function, "function");
    NodePtr n = Make(NodeKind::Func, line);
    n->func = std::move(def);
    return n;
}

} // namespace MiniScript
