#include "ops/OPNodeConvert.h"

#include "engine/log/Log.h"
#include "model/nodes/Node.h"

#include <map>

namespace Quorvel::Ops {

namespace {
std::map<EConvertType, OPNodeConvert::Converter>& Converters() {
    static std::map<EConvertType, OPNodeConvert::Converter> c; // filled by the props' registration
    return c;
}
} // namespace

void OPNodeConvert::RegisterConverter(EConvertType type, Converter converter) { Converters()[type] = std::move(converter); }

OPNodeConvert::OPNodeConvert(NodePtr source, EConvertType type) : _source(std::move(source)), _type(type) {}

std::string OPNodeConvert::Info() const {
    return (_source ? _source->Name : "") + " type:" + std::to_string(static_cast<int>(_type));
}

void OPNodeConvert::Begin() {
    auto it = Converters().find(_type);
    if (!_source || !_source->Parent || it == Converters().end()) {
        if (it == Converters().end()) QV_PENDING("layer conversion " + std::to_string(static_cast<int>(_type)));
        Cancel();
        return;
    }
    auto parent = _source->Parent->shared_from_this();
    WatchParent(parent);
    TakeBefore();
    _made = it->second(*_source);
    if (_made.empty()) {
        Cancel();
        return;
    }
    int index = _source->Index() + 1;
    for (const auto& n : _made) {
        Own(n);
        InsertChildAt(parent, n, index++);
    }
    TakeAfter();
}

void OPNodeConvert::End() { SelectNow(_made.back(), false); }

} // namespace Quorvel::Ops
