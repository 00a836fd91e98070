#include "engine/script/Compiler.h"

#include "engine/script/Lexer.h"
#include "engine/script/Parser.h"

#include <algorithm>
#include <cmath>

namespace MiniScript {

std::shared_ptr<FunctionProto> Compiler::CompileProgram(std::string_view source) {
    Parser parser(Tokenize(source));
    Block program = parser.ParseProgram();
    auto proto = std::make_shared<FunctionProto>();
    proto->name = "main";
    Interned interned;
    Compiler c(*proto, interned);
    c.CompileBlock(program);
    c.Emit(Op::Halt, program.empty() ? 1 : program.back()->line, 0);
    FuseInstructions(*proto);
    return proto;
}

size_t Compiler::Emit(Op op, int line, int delta, int32_t a, int32_t b, int32_t c, uint8_t flag) {
    Instr in;
    in.op = op;
    in.flag = flag;
    in.a = a;
    in.b = b;
    in.c = c;
    p_.code.push_back(in);
    p_.lines.push_back(line);
    depth_ += delta;
    p_.maxStack = std::max(p_.maxStack, depth_ + 1);
    return p_.code.size() - 1;
}

namespace {
bool Arithmetic(Op op) { return op >= Op::Add && op <= Op::Pow; }
bool Comparison(Op op) { return op >= Op::Eq && op <= Op::Ge; }
} // namespace

void Compiler::FuseInstructions(FunctionProto& p) {
    // Every instruction stays where it is, so a jump into the middle of a fused run still lands
    // on a plain instruction; only falling through from the first runs the run as one. (The
    // first instruction cannot be an operation: it needs its operands before it.)
    auto& code = p.code;
    for (size_t i = 0; i + 1 < code.size(); ++i) {
        Instr& next = code[i + 1];
        if (!Arithmetic(next.op) && !Comparison(next.op)) continue;
        if (Arithmetic(next.op) && i + 2 < code.size() &&
            (code[i + 2].op == Op::StoreSlot || code[i + 2].op == Op::StoreVar))
            next.flag |= kStoreNext;
        if (Arithmetic(next.op) && i + 2 < code.size() && code[i + 2].op == Op::Return && code[i + 2].flag)
            next.flag |= kReturnNext;
        if (code[i].op == Op::LoadSlot) code[i].op = Op::LoadSlotBinary;
        else if (code[i].op == Op::LoadVar) code[i].op = Op::LoadVarBinary;
    }
    // Fields read straight off a variable, before the pairing below takes the load.
    for (size_t i = 0; i + 1 < code.size(); ++i) {
        if (code[i + 1].op != Op::GetMember) continue;
        if (code[i].op == Op::LoadSlot) code[i].op = Op::LoadSlotMember;
        else if (code[i].op == Op::LoadVar) code[i].op = Op::LoadVarMember;
    }
    auto plain = [](Op op) { return op == Op::PushConst || op == Op::LoadSlot || op == Op::LoadVar; };
    auto pairOf = [](Op op) {
        return op == Op::PushConst ? Op::PushConstPair : op == Op::LoadSlot ? Op::LoadSlotPair : Op::LoadVarPair;
    };
    // First the operands that meet in an operation taking both from the stack, so that the
    // pairing below does not split them.
    for (size_t i = 0; i + 2 < code.size(); ++i) {
        Instr& in = code[i];
        const Op second = code[i + 1].op;
        const Instr& bin = code[i + 2];
        if (plain(in.op) && (second == Op::LoadSlotBinary || second == Op::LoadVarBinary) &&
            !(bin.flag & kRightConst)) {
            in.op = in.op == Op::PushConst  ? Op::PushConstMeet
                    : in.op == Op::LoadSlot ? Op::LoadSlotMeet
                                            : Op::LoadVarMeet;
            ++i;
        }
    }
    for (size_t i = 0; i + 1 < code.size(); ++i) {
        Instr& in = code[i];
        if (in.op == Op::PushConstMeet || in.op == Op::LoadSlotMeet || in.op == Op::LoadVarMeet) {
            ++i;
        } else if (plain(in.op) && plain(code[i + 1].op)) {
            in.op = pairOf(in.op);
            ++i; // the second stays plain: it is read as such
        } else if (in.op == Op::LoadSlot && code[i + 1].op == Op::Return && code[i + 1].flag) {
            in.op = Op::LoadSlotReturn;
        } else if (in.op == Op::LoadSlot && code[i + 1].op == Op::StoreSlot) {
            in.op = Op::LoadSlotStore;
        }
    }
}

void Compiler::EmitBinary(Op op, int line) {
    if ((Arithmetic(op) || Comparison(op)) && !p_.code.empty() && p_.code.back().op == Op::PushConst) {
        Instr& last = p_.code.back();
        last.c = last.a;
        last.a = 0;
        last.op = op;
        last.flag = kRightConst;
        depth_ -= 1;
        return;
    }
    Emit(op, line, -1);
}

size_t Compiler::EmitJumpIfFalse(int line) {
    if (!p_.code.empty() && Comparison(p_.code.back().op) && !(p_.code.back().flag & kJumpIfFalse)) {
        p_.code.back().flag |= kJumpIfFalse;
        depth_ -= 1;
        return p_.code.size() - 1;
    }
    return Emit(Op::JumpIfFalse, line, -1);
}

int32_t Compiler::Const(const Value& v) {
    if (v.IsString()) {
        std::string key(v.Text());
        auto it = stringConsts_.find(key);
        if (it != stringConsts_.end()) return it->second;
        p_.consts.push_back(Intern(key));
        return stringConsts_[key] = static_cast<int32_t>(p_.consts.size() - 1);
    }
    if (v.IsNumber() && !(v.Num() == 0 && std::signbit(v.Num()))) {
        auto it = numberConsts_.find(v.Num());
        if (it != numberConsts_.end()) return it->second;
        p_.consts.push_back(v);
        return numberConsts_[v.Num()] = static_cast<int32_t>(p_.consts.size() - 1);
    }
    p_.consts.push_back(v);
    return static_cast<int32_t>(p_.consts.size() - 1);
}

const Value& Compiler::Intern(const std::string& s) {
    auto it = interned_.find(s);
    if (it == interned_.end()) it = interned_.emplace(s, Value(s)).first;
    return it->second;
}

namespace {
// Finds what decides whether a function can keep its variables in slots, and the names it assigns.
struct SlotScan {
    bool blocked = false;
    bool selfOrSuper = false; // names self or super: a method call then fills their slots
    std::vector<std::string> assigned;

    void Add(const std::string& n) {
        if (std::find(assigned.begin(), assigned.end(), n) == assigned.end()) assigned.push_back(n);
    }
    void Expr(const Node& n) {
        if (n.kind == NodeKind::Func) blocked = true;
        if (n.kind == NodeKind::Ident && n.text == "locals") blocked = true;
        if (n.kind == NodeKind::Ident && (n.text == "self" || n.text == "super")) selfOrSuper = true;
        for (const auto& k : n.kids) Expr(*k);
    }
    void Block(const MiniScript::Block& b) {
        for (const auto& s : b) Stmt(*s);
    }
    void Stmt(const MiniScript::Stmt& s) {
        if (s.kind == StmtKind::Assign && s.target->kind == NodeKind::Ident) Add(s.target->text);
        if (s.kind == StmtKind::For) Add(s.var);
        if (s.target) Expr(*s.target);
        if (s.value) Expr(*s.value);
        for (const auto& c : s.conditions) Expr(*c);
        for (const auto& b : s.blocks) Block(b);
    }
};
} // namespace

int Compiler::SlotOf(const std::string& name) const {
    auto it = slots_.find(name);
    return it == slots_.end() ? -1 : it->second;
}

int32_t Compiler::Caches(int n) {
    auto first = static_cast<int32_t>(p_.caches.size());
    p_.caches.resize(p_.caches.size() + static_cast<size_t>(n));
    return first;
}

void Compiler::CompileBlock(const Block& b) {
    for (const auto& s : b) CompileStmt(*s);
}

void Compiler::CompileStmt(const Stmt& s) {
    switch (s.kind) {
    case StmtKind::Expr:
        CompileExpr(*s.value);
        Emit(Op::Pop, s.line, -1);
        break;
    case StmtKind::Assign: CompileAssign(s); break;
    case StmtKind::If: {
        std::vector<size_t> toEnd;
        for (size_t i = 0; i < s.conditions.size(); ++i) {
            CompileExpr(*s.conditions[i]);
            size_t skip = EmitJumpIfFalse(s.conditions[i]->line);
            CompileBlock(s.blocks[i]);
            bool last = i + 1 == s.conditions.size() && s.blocks.size() == s.conditions.size();
            if (!last) toEnd.push_back(Emit(Op::Jump, s.line, 0));
            PatchTo(skip, Here());
        }
        if (s.blocks.size() > s.conditions.size()) CompileBlock(s.blocks.back());
        for (size_t j : toEnd) PatchTo(j, Here());
        break;
    }
    case StmtKind::While: {
        size_t top = Here();
        CompileExpr(*s.value);
        size_t exit = EmitJumpIfFalse(s.line);
        loops_.push_back(Loop{});
        CompileBlock(s.blocks[0]);
        Emit(Op::Jump, s.line, 0, static_cast<int32_t>(top));
        size_t end = Here();
        PatchTo(exit, end);
        for (size_t b : loops_.back().breaks) PatchTo(b, end);
        for (size_t c : loops_.back().continues) PatchTo(c, top);
        loops_.pop_back();
        break;
    }
    case StmtKind::For: {
        CompileExpr(*s.value);
        Emit(Op::ForPrep, s.line, 1);
        int slot = SlotOf(s.var);
        size_t next = slot >= 0 ? Emit(Op::ForNext, s.line, 0, slot, 0, 0, 1)
                                : Emit(Op::ForNext, s.line, 0, Name(s.var), 0, Caches(1));
        Loop loop;
        loop.isFor = true;
        loops_.push_back(std::move(loop));
        CompileBlock(s.blocks[0]);
        Emit(Op::Jump, s.line, 0, static_cast<int32_t>(next));
        size_t exit = Here();
        p_.code[next].b = static_cast<int32_t>(exit);
        Emit(Op::Pop, s.line, -1);
        Emit(Op::Pop, s.line, -1);
        for (size_t b : loops_.back().breaks) PatchTo(b, exit);
        for (size_t c : loops_.back().continues) PatchTo(c, next);
        loops_.pop_back();
        break;
    }
    case StmtKind::Break: loops_.back().breaks.push_back(Emit(Op::Jump, s.line, 0)); break;
    case StmtKind::Continue: loops_.back().continues.push_back(Emit(Op::Jump, s.line, 0)); break;
    case StmtKind::Return:
        if (s.value) {
            CompileExpr(*s.value);
            Emit(Op::Return, s.line, -1, 0, 0, 0, 1);
        } else {
            Emit(Op::Return, s.line, 0);
        }
        break;
    }
}

void Compiler::CompileAssign(const Stmt& s) {
    const Node& t = *s.target;
    if (t.kind == NodeKind::Ident) {
        if (s.compound) {
            CompileExpr(t);
            CompileExpr(*s.value);
            EmitBinary(s.op, s.line);
        } else {
            CompileExpr(*s.value);
        }
        int slot = SlotOf(t.text);
        if (slot >= 0) Emit(Op::StoreSlot, s.line, -1, slot);
        else Emit(Op::StoreVar, s.line, -1, Name(t.text), Caches(1));
        return;
    }
    // Member or index: [obj, key, value] -> SetIndex
    CompileExpr(*t.kids[0]);
    if (t.kind == NodeKind::Member) Emit(Op::PushConst, s.line, 1, Const(Value(t.text)));
    else CompileExpr(*t.kids[1]);
    if (s.compound) {
        Emit(Op::Dup2, s.line, 2);
        Emit(Op::GetIndex, s.line, -1, 0, 0, 0, 1);
        CompileExpr(*s.value);
        EmitBinary(s.op, s.line);
    } else {
        CompileExpr(*s.value);
    }
    Emit(Op::SetIndex, s.line, -3);
}

void Compiler::CompileFunction(const Node& n) {
    auto child = std::make_shared<FunctionProto>();
    child->params = n.func->params;
    child->name = "function";
    for (auto& p : child->params) p.key = Intern(p.name);
    child->selfFirst = !child->params.empty() && child->params[0].name == "self";
    Compiler c(*child, interned_);
    SlotScan scan;
    scan.Block(n.func->body);
    if (!scan.blocked) {
        child->usesSlots = true;
        auto add = [&](const std::string& name) {
            if (c.slots_.count(name)) return;
            int s = static_cast<int>(c.slots_.size());
            c.slots_[name] = s;
        };
        for (const auto& p : child->params) add(p.name);
        // Slots left unused cost a write on every call and a release on every return.
        if (scan.selfOrSuper || child->selfFirst) {
            add("self");
            add("super");
            child->selfSlot = c.slots_["self"];
            child->superSlot = c.slots_["super"];
        }
        for (const auto& name : scan.assigned) add(name);
        child->slotCount = static_cast<int>(c.slots_.size());
    }
    c.CompileBlock(n.func->body);
    int endLine = n.func->body.empty() ? n.line : n.func->body.back()->line;
    c.Emit(Op::Return, endLine, 0);
    FuseInstructions(*child);
    p_.children.push_back(std::move(child));
    Emit(Op::MakeFunc, n.line, 1, static_cast<int32_t>(p_.children.size() - 1));
}

void Compiler::CompileCall(const Node& n) {
    const Node& callee = *n.kids[0];
    auto argc = static_cast<int32_t>(n.kids.size() - 1);
    auto args = [&] {
        for (size_t i = 1; i < n.kids.size(); ++i) CompileExpr(*n.kids[i]);
    };
    if (callee.kind == NodeKind::Ident && callee.text != "locals" && callee.text != "globals" &&
        callee.text != "outer") {
        int slot = SlotOf(callee.text);
        if (slot >= 0) Emit(Op::LoadSlot, n.line, 1, slot, Name(callee.text), Caches(3), 0);
        else Emit(Op::LoadVar, n.line, 1, Name(callee.text), Caches(3), 0, 0);
        args();
        Emit(Op::Call, n.line, -argc, argc);
        return;
    }
    if (callee.kind == NodeKind::Member) {
        const Node& obj = *callee.kids[0];
        if (obj.kind == NodeKind::Ident && obj.text == "super") {
            Emit(Op::PushNull, n.line, 1);
            args();
            Emit(Op::CallSuper, n.line, -argc, Name(callee.text), argc);
            return;
        }
        CompileExpr(obj);
        args();
        Emit(Op::CallMethod, n.line, -argc, Name(callee.text), argc, Caches(1));
        return;
    }
    if (callee.kind == NodeKind::Index) {
        CompileExpr(*callee.kids[0]);
        CompileExpr(*callee.kids[1]);
        args();
        Emit(Op::CallIndex, n.line, -argc - 1, argc);
        return;
    }
    CompileExpr(callee);
    args();
    Emit(Op::Call, n.line, -argc, argc);
}

void Compiler::CompileExpr(const Node& n, bool invoke) {
    uint8_t inv = invoke ? 1 : 0;
    switch (n.kind) {
    case NodeKind::Number: Emit(Op::PushConst, n.line, 1, Const(Value(n.number))); break;
    case NodeKind::String: Emit(Op::PushConst, n.line, 1, Const(Value(n.text))); break;
    case NodeKind::Null: Emit(Op::PushNull, n.line, 1); break;
    case NodeKind::Ident:
        if (n.text == "locals") Emit(Op::LoadLocals, n.line, 1);
        else if (n.text == "globals") Emit(Op::LoadGlobals, n.line, 1);
        else if (n.text == "outer") Emit(Op::LoadOuter, n.line, 1);
        else if (int slot = SlotOf(n.text); slot >= 0)
            Emit(Op::LoadSlot, n.line, 1, slot, Name(n.text), Caches(3), inv);
        else Emit(Op::LoadVar, n.line, 1, Name(n.text), Caches(3), 0, inv);
        break;
    case NodeKind::List:
        for (const auto& k : n.kids) CompileExpr(*k);
        Emit(Op::MakeList, n.line, 1 - static_cast<int>(n.kids.size()), static_cast<int32_t>(n.kids.size()));
        break;
    case NodeKind::Map:
        for (const auto& k : n.kids) CompileExpr(*k);
        Emit(Op::MakeMap, n.line, 1 - static_cast<int>(n.kids.size()), static_cast<int32_t>(n.kids.size() / 2));
        break;
    case NodeKind::Func: CompileFunction(n); break;
    case NodeKind::Neg:
        CompileExpr(*n.kids[0]);
        Emit(Op::Neg, n.line, 0);
        break;
    case NodeKind::Not:
        CompileExpr(*n.kids[0]);
        Emit(Op::Not, n.line, 0);
        break;
    case NodeKind::Binary:
        CompileExpr(*n.kids[0]);
        CompileExpr(*n.kids[1]);
        EmitBinary(n.op, n.line);
        break;
    case NodeKind::And:
    case NodeKind::Or: {
        CompileExpr(*n.kids[0]);
        size_t jump = Emit(n.kind == NodeKind::And ? Op::AndJump : Op::OrJump, n.line, 0);
        CompileExpr(*n.kids[1]);
        Emit(n.kind == NodeKind::And ? Op::And : Op::Or, n.line, -1);
        PatchTo(jump, Here());
        break;
    }
    case NodeKind::Compare:
        if (n.compareOps.size() == 1) {
            CompileExpr(*n.kids[0]);
            CompileExpr(*n.kids[1]);
            EmitBinary(n.compareOps[0], n.line);
        } else {
            // acc, x, y -> acc * (x op y), y; the last operand is dropped at the end.
            Emit(Op::PushConst, n.line, 1, Const(Value(1.0)));
            CompileExpr(*n.kids[0]);
            for (size_t i = 0; i < n.compareOps.size(); ++i) {
                CompileExpr(*n.kids[i + 1]);
                Emit(Op::CompareKeep, n.line, -1, static_cast<int32_t>(n.compareOps[i]));
            }
            Emit(Op::Pop, n.line, -1);
        }
        break;
    case NodeKind::Isa:
        CompileExpr(*n.kids[0]);
        CompileExpr(*n.kids[1]);
        Emit(Op::Isa, n.line, -1);
        break;
    case NodeKind::Member: {
        const Node& obj = *n.kids[0];
        if (obj.kind == NodeKind::Ident && obj.text == "super") {
            Emit(Op::GetSuper, n.line, 1, Name(n.text), 0, 0, inv);
            break;
        }
        CompileExpr(obj);
        Emit(Op::GetMember, n.line, 0, Name(n.text), Caches(1), 0, inv);
        break;
    }
    case NodeKind::Index:
        CompileExpr(*n.kids[0]);
        CompileExpr(*n.kids[1]);
        Emit(Op::GetIndex, n.line, -1, 0, 0, 0, inv);
        break;
    case NodeKind::Slice: {
        CompileExpr(*n.kids[0]);
        size_t k = 1;
        if (n.hasFrom) CompileExpr(*n.kids[k++]);
        if (n.hasTo) CompileExpr(*n.kids[k++]);
        int popped = (n.hasFrom ? 1 : 0) + (n.hasTo ? 1 : 0);
        Emit(Op::Slice, n.line, -popped, 0, 0, 0, static_cast<uint8_t>((n.hasFrom ? 1 : 0) | (n.hasTo ? 2 : 0)));
        break;
    }
    case NodeKind::Call: CompileCall(n); break;
    case NodeKind::AddressOf: {
        const Node& inner = *n.kids[0];
        if (inner.kind == NodeKind::Ident || inner.kind == NodeKind::Member || inner.kind == NodeKind::Index)
            CompileExpr(inner, false);
        else CompileExpr(inner);
        break;
    }
    case NodeKind::New:
        CompileExpr(*n.kids[0]);
        Emit(Op::New, n.line, 0);
        break;
    }
}

} // namespace MiniScript
