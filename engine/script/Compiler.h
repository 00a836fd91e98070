#pragma once
// Turns script text into bytecode: the main program plus one prototype per function literal.
#include "engine/script/Ast.h"
#include "engine/script/Bytecode.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace MiniScript {

class Compiler {
public:
    // Throws CompileError on malformed text.
    static std::shared_ptr<FunctionProto> CompileProgram(std::string_view source);

private:
    // Every string of one program is made once and shared by all its functions, so the keys of
    // locals and globals match by identity without comparing text.
    using Interned = std::unordered_map<std::string, Value>;
    Compiler(FunctionProto& proto, Interned& interned) : p_(proto), interned_(interned) {}
    const Value& Intern(const std::string& s);
    // Marks the common pairs (load + binary operation, arithmetic + store) to run as one.
    static void FuseInstructions(FunctionProto& p);

    struct Loop {
        std::vector<size_t> breaks;
        std::vector<size_t> continues;
        bool isFor = false;
    };

    size_t Emit(Op op, int line, int delta, int32_t a = 0, int32_t b = 0, int32_t c = 0, uint8_t flag = 0);
    // Binary operators and conditional jumps, merged with the instruction before them when it
    // pushed a constant operand or made the condition (nothing can jump between the two).
    void EmitBinary(Op op, int line);
    size_t EmitJumpIfFalse(int line);
    int32_t Const(const Value& v);
    int32_t Name(const std::string& name) { return Const(Value(name)); }
    int32_t Caches(int n);
    void PatchTo(size_t at, size_t target) { p_.code[at].a = static_cast<int32_t>(target); }
    size_t Here() const { return p_.code.size(); }

    void CompileBlock(const Block& b);
    void CompileStmt(const Stmt& s);
    void CompileAssign(const Stmt& s);
    void CompileExpr(const Node& n, bool invoke = true);
    void CompileCall(const Node& n);
    void CompileFunction(const Node& n);
    int SlotOf(const std::string& name) const;

    FunctionProto& p_;
    int depth_ = 0;
    std::vector<Loop> loops_;
    Interned& interned_;
    std::unordered_map<std::string, int> slots_; // empty unless the function uses slots
    std::unordered_map<std::string, int32_t> stringConsts_;
    std::map<double, int32_t> numberConsts_;
};

} // namespace MiniScript
