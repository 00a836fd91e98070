/*
 * Looks up the converter registered for the requested type, lets it build layers from the source
 * and inserts them beside the source in its parent. The registry is one map for the whole process,
 * so a converter has to be registered before an operation of its type begins. Begin fills made_,
 * and End and AfterRedo select its last entry.
 */
#include "ops/OPNodeConvert.h"

#include "engine/log/Log.h"
#include "model/nodes/Node.h"

#include <map>

namespace Quorvel::Ops {

namespace {
// Being a function-local static, the map exists from the first call on, so registration may run
// during static initialisation in whatever order.
std::map<EConvertType, OPNodeConvert::Converter>& Converters() {
    static std::map<EConvertType, OPNodeConvert::Converter> c; // filled by the props' registration
    return c;
}
} // namespace

void OPNodeConvert::RegisterConverter(EConvertType type, Converter converter) {
    Converters()[type] = std::move(converter);
}

OPNodeConvert::OPNodeConvert(NodePtr source, EConvertType type) : source_(std::move(source)), type_(type) {}

std::string OPNodeConvert::Info() const {
    return (source_ ? source_->Name : "") + " type:" + std::to_string(static_cast<int>(type_));
}

void OPNodeConvert::Begin() {
    auto it = Converters().find(type_);
    if (!source_ || !source_->Parent || it == Converters().end()) {
        if (it == Converters().end())
            Engine::Log::Error("layer conversion: no converter for kind " + std::to_string(static_cast<int>(type_)));
        Cancel();
        return;
    }
    auto parent = source_->Parent->shared_from_this();
    WatchParent(parent);
    TakeBefore();
    made_ = it->second(*source_);
    // A converter may return nothing; End and AfterRedo take back() of this list, which needs at
    // least one entry.
    if (made_.empty()) {
        Cancel();
        return;
    }
    // With the source at index 2, three made layers go in at 3, 4 and 5, in the converter's order.
    int index = source_->Index() + 1;
    for (const auto& n : made_) {
        Own(n);
        InsertChildAt(parent, n, index++);
    }
    TakeAfter();
}

void OPNodeConvert::End() { SelectNow(made_.back(), false); }
void OPNodeConvert::AfterRedo() { SelectNow(made_.back(), true); }

} // namespace Quorvel::Ops
