#include "core/URLManager.h"

#include "core/Env.h"
#include "core/StringTable/StringTable.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/resources/Resources.h"

#include <nlohmann/json.hpp>

namespace Quorvel {

void URLManager::Load() {
    urlMap_.reset();
    const std::string name = StringTable::Language() == ELanguage::Chinese ? "url_map_cn" : "url_map_en";
    const auto text = Engine::Resources::LoadText(name);
    if (!text) {
        Engine::Log::Error("cannot read url map: " + name);
        return;
    }
    try {
        const auto doc = nlohmann::json::parse(*text);
        if (!doc.is_object()) throw std::runtime_error("not a JSON object");
        std::map<std::string, std::string> map;
        for (const auto& [key, value] : doc.items())
            if (value.is_string()) map[key] = value.get<std::string>();
        urlMap_ = std::move(map);
    } catch (const std::exception& e) {
        Engine::Log::Error("cannot parse url map " + name + ": " + e.what());
    }
}

std::string URLManager::Get(const std::string& key) const {
    if (!urlMap_) return "";
    auto it = urlMap_->find(key);
    return it == urlMap_->end() ? "" : it->second;
}

bool URLManager::Open(const std::string& key) const {
    if (key == "website" && Env::HUAWEI_REVIEW) return false;
    const std::string url = Get(key);
    return !url.empty() && Engine::Platform::OpenWebURL(url);
}

} // namespace Quorvel
