#include "project/MediaRegistry.h"

#include "engine/log/Log.h"
#include "engine/serial/TypeInfo.h"
#include "model/nodes/Node.h"

#include <map>
#include <mutex>

namespace Quorvel::Project {

namespace {
struct State {
    std::vector<std::pair<std::string, MediaRegistry::Collector>> collectors;
    std::map<Logic::EMedia, MediaRegistry::Factory> factories;
    MediaRegistry::Factory model;
};
State& S() {
    static State s;
    return s;
}

void Collect(const std::shared_ptr<Logic::Node>& node, std::vector<MediaRef>& out) {
    for (const auto& [name, collector] : S().collectors) {
        const auto* t = Engine::Serial::Registry::Find(name);
        if (t && node->GetTypeInfo().IsA(*t)) collector(node, out);
    }
}
} // namespace

void MediaRegistry::AddCollector(const std::string& className, Collector collector) {
    S().collectors.emplace_back(className, std::move(collector));
}

void MediaRegistry::SetFactory(Logic::EMedia kind, Factory factory) { S().factories[kind] = std::move(factory); }
void MediaRegistry::SetModelFactory(Factory factory) { S().model = std::move(factory); }

std::vector<MediaRef> MediaRegistry::GetAllMedias(const Logic::Node& root, bool includeRoot) {
    std::vector<MediaRef> out;
    std::vector<std::shared_ptr<Logic::Node>> all;
    root.GetAllChildren(all);
    for (const auto& n : all)
        if (n) Collect(n, out);
    if (includeRoot) {
        // The root is held by shared_ptr wherever it is loaded; a root without one has no media.
        auto self = std::const_pointer_cast<Logic::Node>(root.weak_from_this().lock());
        if (self) Collect(self, out);
    }
    return out;
}

MediaRegistry::NodePtr MediaRegistry::MakeMediaNode(Logic::EMedia kind, const std::string& path) {
    auto it = S().factories.find(kind);
    if (it == S().factories.end() || !it->second) {
        Engine::Log::Error("media: no layer kind is registered for media kind " +
                           std::to_string(static_cast<int>(kind)) + " (" + path + ")");
        return nullptr;
    }
    return it->second(path);
}

MediaRegistry::NodePtr MediaRegistry::MakeModelNode(const std::string& path) {
    if (!S().model) {
        Engine::Log::Error("media: no imported-model layer kind is registered (" + path + ")");
        return nullptr;
    }
    return S().model(path);
}

void MediaRegistry::Clear() { S() = State{}; }

} // namespace Quorvel::Project
