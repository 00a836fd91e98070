#include "engine/script/Intrinsic.h"

#include "engine/script/Interpreter.h"
#include "engine/script/Machine.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace MiniScript {

// Read on every uncached lookup site check, so kept outside the lazily built table.
std::atomic<uint64_t> Intrinsic::version_{1};

struct IntrinsicTable {
    std::vector<Intrinsic*> all;
    std::unordered_map<std::string, Intrinsic*> byName;
    std::recursive_mutex mutex;

    static IntrinsicTable& Get() {
        static IntrinsicTable* table = [] {
            auto* t = new IntrinsicTable();
            instance = t;
            RegisterStandardIntrinsics();
            return t;
        }();
        return *table;
    }
    static inline IntrinsicTable* instance = nullptr;

    Intrinsic& Create(const std::string& name) {
        std::lock_guard lock(mutex);
        auto it = byName.find(name);
        Intrinsic* f;
        if (it != byName.end()) {
            f = it->second;
            f->params_.clear();
            f->selfFirst_ = false;
            f->code = nullptr;
            f->numeric = nullptr;
        } else {
            f = new Intrinsic(name, all.size());
            all.push_back(f);
            byName.emplace(name, f);
        }
        Intrinsic::version_.fetch_add(1, std::memory_order_relaxed);
        return *f;
    }
};

namespace {
// Registration of the standard set runs inside the table's first Get(); Create then goes
// straight to the instance being built.
IntrinsicTable& Table() {
    if (IntrinsicTable::instance) return *IntrinsicTable::instance;
    return IntrinsicTable::Get();
}
} // namespace

Intrinsic& Intrinsic::Create(const std::string& name) { return Table().Create(name); }

Intrinsic* Intrinsic::Find(std::string_view name) {
    auto& t = IntrinsicTable::Get();
    auto it = t.byName.find(std::string(name));
    return it == t.byName.end() ? nullptr : it->second;
}

const std::vector<Intrinsic*>& Intrinsic::All() { return IntrinsicTable::Get().all; }

uint64_t Intrinsic::Version() {
    // Before the table exists no lookup can have been cached against it; building it on the
    // first call also makes sure the standard functions are there.
    if (!IntrinsicTable::instance) IntrinsicTable::Get();
    return Intrinsic::version_.load(std::memory_order_relaxed);
}

Intrinsic* Intrinsic::At(size_t index) { return IntrinsicTable::instance->all[index]; }

Intrinsic& Intrinsic::AddParam(const std::string& name, Value defaultValue) {
    Param p;
    p.name = name;
    p.defaultValue = std::move(defaultValue);
    params_.push_back(std::move(p));
    selfFirst_ = params_.front().name == "self";
    return *this;
}

const Value& Context::GetLocal(std::string_view name) const {
    static const Value none;
    const auto& ps = func_.Params();
    for (size_t i = 0; i < ps.size(); ++i)
        if (ps[i].name == name) return args_[i];
    return none;
}

size_t Context::ArgCount() const { return func_.Params().size(); }

void* Context::HostData() const { return machine_.owner.hostData; }

Interpreter& Context::GetInterpreter() const { return machine_.owner; }

const Value& Context::PartialResult() const {
    static const Value none;
    return partial_ ? *partial_ : none;
}

} // namespace MiniScript
