#include "engine/script/Collector.h"

#include "engine/script/Bytecode.h"
#include "engine/script/Value.h"
#include "engine/script/ValueMap.h"

#include <algorithm>
#include <vector>

namespace MiniScript {

namespace {
thread_local Collector* g_current = nullptr;

// Calls fn for every container a container refers to directly.
template <class Fn>
void ForEachChild(Container* c, Fn&& fn) {
    auto visit = [&](const Value& v) {
        if (v.Type() == ValueType::List || v.Type() == ValueType::Map || v.Type() == ValueType::Function)
            fn(static_cast<Container*>(v.Obj()));
    };
    switch (c->kind) {
    case Container::Kind::List:
        for (const auto& v : static_cast<ListObject*>(c)->items) visit(v);
        break;
    case Container::Kind::Map:
        for (const auto& e : static_cast<MapObject*>(c)->map.Entries()) {
            if (!e.live) continue;
            visit(e.key);
            visit(e.value);
        }
        break;
    case Container::Kind::Function: visit(static_cast<FunctionObject*>(c)->outer); break;
    }
}
} // namespace

Container::Container(Kind k) : kind(k) {
    if (Collector* c = Collector::Current()) c->Add(this);
}

Container::~Container() {
    if (gcOwner) gcOwner->Remove(this);
}

Collector::Scope::Scope(Collector* c) : previous_(g_current) { g_current = c; }
Collector::Scope::~Scope() { g_current = previous_; }
Collector* Collector::Current() { return g_current; }

void Collector::Add(Container* c) {
    c->gcOwner = this;
    c->gcPrev = nullptr;
    c->gcNext = head_;
    if (head_) head_->gcPrev = c;
    head_ = c;
    ++count_;
}

void Collector::Remove(Container* c) {
    if (c->gcPrev) c->gcPrev->gcNext = c->gcNext;
    else head_ = c->gcNext;
    if (c->gcNext) c->gcNext->gcPrev = c->gcPrev;
    c->gcOwner = nullptr;
    c->gcPrev = c->gcNext = nullptr;
    --count_;
}

void Collector::Collect() {
    for (Container* c = head_; c; c = c->gcNext) {
        c->gcRefs = c->refs;
        c->gcMarked = false;
    }
    for (Container* c = head_; c; c = c->gcNext)
        ForEachChild(c, [this](Container* child) {
            if (child->gcOwner == this && child->gcRefs > 0) --child->gcRefs;
        });
    std::vector<Container*> work;
    for (Container* c = head_; c; c = c->gcNext)
        if (c->gcRefs > 0) {
            c->gcMarked = true;
            work.push_back(c);
        }
    while (!work.empty()) {
        Container* c = work.back();
        work.pop_back();
        ForEachChild(c, [&](Container* child) {
            if (child->gcOwner == this && !child->gcMarked) {
                child->gcMarked = true;
                work.push_back(child);
            }
        });
    }
    // Hold every unreachable container while emptying them, then let them go together.
    std::vector<Value> garbage;
    for (Container* c = head_; c; c = c->gcNext)
        if (!c->gcMarked) {
            ValueType t = c->kind == Container::Kind::List  ? ValueType::List
                          : c->kind == Container::Kind::Map ? ValueType::Map
                                                            : ValueType::Function;
            garbage.push_back(Value::FromObject(t, c));
        }
    for (auto& g : garbage) {
        if (g.IsList()) g.ListObj()->items.clear();
        else if (g.IsMap()) g.MapObj()->map.Clear();
        else g.Func()->outer = Value();
    }
    garbage.clear();
    threshold_ = std::max<size_t>(4096, count_ * 2);
}

Collector::~Collector() {
    Collect();
    // What is left is held by the host; it outlives this collector untracked.
    while (head_) Remove(head_);
}

} // namespace MiniScript
