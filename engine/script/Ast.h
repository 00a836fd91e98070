#pragma once
// Syntax tree produced by the parser and consumed once by the compiler.
#include "engine/script/Bytecode.h"

#include <memory>
#include <string>
#include <vector>

namespace MiniScript {

struct Stmt;
using Block = std::vector<std::unique_ptr<Stmt>>;

struct FuncDef {
    std::vector<Param> params;
    Block body;
    int line = 0;
};

enum class NodeKind {
    Number,
    String,
    Null,
    Ident,
    List,
    Map,
    Func,
    Neg,
    Not,
    Binary,
    And,
    Or,
    Compare,
    Isa,
    Member,
    Index,
    Slice,
    Call,
    AddressOf,
    New,
};

struct Node {
    NodeKind kind;
    int line = 0;
    double number = 0;
    std::string text;           // identifier or member name, string literal
    Op op = Op::Add;            // Binary
    std::vector<Op> compareOps; // Compare: one per adjacent pair of kids
    std::vector<std::unique_ptr<Node>> kids;
    bool hasFrom = false, hasTo = false; // Slice: kids = obj, [from], [to]
    std::shared_ptr<FuncDef> func;
};
using NodePtr = std::unique_ptr<Node>;

enum class StmtKind { Expr, Assign, If, While, For, Break, Continue, Return };

struct Stmt {
    StmtKind kind;
    int line = 0;
    NodePtr target;        // Assign
    NodePtr value;         // Expr, Assign, While/For (condition / sequence), Return
    bool compound = false; // Assign: target op= value
    Op op = Op::Add;
    std::vector<NodePtr> conditions; // If: one per branch; blocks has one more for else
    std::vector<Block> blocks;       // If branches; While/For body in blocks[0]
    std::string var;                 // For
};

} // namespace MiniScript
