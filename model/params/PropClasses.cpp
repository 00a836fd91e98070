#include "model/params/PropClasses.h"

#include "model/params/NData.h"

#include <unordered_map>

namespace Quorvel::Data {

namespace {
std::unordered_map<std::string, PropClasses::Make>& Makers() {
    static std::unordered_map<std::string, PropClasses::Make> makers;
    return makers;
}
} // namespace

void PropClasses::Add(const std::string& typeName, Make make) { Makers()[typeName] = std::move(make); }

std::shared_ptr<NData> PropClasses::Fresh(const NData& stored, Logic::Node* node) {
    const auto it = Makers().find(stored.GetTypeInfo().Name());
    return it == Makers().end() ? nullptr : it->second(node);
}

} // namespace Quorvel::Data
