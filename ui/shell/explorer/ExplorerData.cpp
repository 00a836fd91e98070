/*
 * Reads a tree of named nodes from JSON and answers lookups on it. Reading takes two passes: the
 * nodes are built first, then the parent links are set over the finished tree, and Path depends on
 * those links. A node owns its children through shared pointers but points to its parent with a
 * raw pointer, which avoids an ownership cycle; whoever walks upwards must keep the root alive.
 */
#include "ui/shell/explorer/ExplorerData.h"

#include "engine/log/Log.h"
#include "engine/resources/Resources.h"

#include <nlohmann/json.hpp>

namespace Quorvel::UI {

namespace {
std::shared_ptr<ExplorerData> read(const nlohmann::json& j) {
    // An entry that is not an object gives null, and the loop below then leaves it out of its
    // parent's children. Missing fields become empty strings.
    if (!j.is_object()) return nullptr;
    auto d = std::make_shared<ExplorerData>();
    d->Name = j.value("Name", "");
    d->WarningBox = j.value("WarningBox", "");
    d->ExtraParam = j.value("ExtraParam", "");
    if (auto it = j.find("Subs"); it != j.end() && it->is_array())
        for (const auto& s : *it)
            if (auto sub = read(s)) d->Subs.push_back(std::move(sub));
    return d;
}
} // namespace

std::shared_ptr<ExplorerData> ExplorerData::FromJson(const std::string& text) {
    // The last argument turns exceptions off, so bad text comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        Engine::Log::Error("explorer: the tree does not parse");
        return nullptr;
    }
    auto tree = read(j);
    // The tree is null here when the text is valid JSON but its top value is not an object, such
    // as "[1]".
    if (tree) tree->AssignParentRecursive();
    return tree;
}

std::shared_ptr<ExplorerData> ExplorerData::FromResource(const std::string& path) {
    auto text = Engine::Resources::LoadText(path);
    if (!text) {
        Engine::Log::Error("explorer: no resource " + path);
        return nullptr;
    }
    return FromJson(*text);
}

std::string ExplorerData::Path() const { return Parent ? Parent->Path() + "/" + Name : Name; }

void ExplorerData::AssignParentRecursive() {
    for (auto& s : Subs) {
        s->Parent = this;
        s->AssignParentRecursive();
    }
}

// Looks at direct children only; among equal names the first wins.
std::shared_ptr<ExplorerData> ExplorerData::FindSubByName(const std::string& name) const {
    for (const auto& s : Subs)
        if (s->Name == name) return s;
    return nullptr;
}

bool ExplorerData::RemoveSubByName(const std::string& name) {
    for (auto it = Subs.begin(); it != Subs.end(); ++it)
        if ((*it)->Name == name) {
            Subs.erase(it);
            return true;
        }
    return false;
}

// With "Icon:folder,Size:2:x" the key "Size" gives "2", because a second colon ends the value.
// Pieces without a colon are skipped, spaces are not trimmed, and "Size:" gives an empty string
// rather than no value.
std::optional<std::string> ExplorerData::GetExtraParam(const std::string& key) const {
    size_t start = 0;
    while (start <= ExtraParam.size()) {
        size_t end = ExtraParam.find(',', start);
        if (end == std::string::npos) end = ExtraParam.size();
        const std::string pair = ExtraParam.substr(start, end - start);
        const size_t colon = pair.find(':');
        if (colon != std::string::npos && pair.compare(0, colon, key) == 0 && colon == key.size()) {
            const size_t second = pair.find(':', colon + 1);
            return pair.substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1);
        }
        // After the last piece this is size + 1, which ends the loop.
        start = end + 1;
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<ExplorerData>> ExplorerData::GetAllLeaves() {
    std::vector<std::shared_ptr<ExplorerData>> out;
    // The node itself is not listed, so a leaf returns nothing and its parent has to add it.
    for (auto& s : Subs) {
        if (s->IsLeaf()) out.push_back(s);
        auto more = s->GetAllLeaves();
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

} // namespace Quorvel::UI
