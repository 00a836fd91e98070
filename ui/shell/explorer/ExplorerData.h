#pragma once
// The tree behind menus and browser pages: a chosen leaf is reported by its path, the names
// from the root down joined by "/".
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel::UI {

class ExplorerData : public std::enable_shared_from_this<ExplorerData> {
public:
    std::string Name;
    std::string WarningBox;
    std::string ExtraParam;
    std::vector<std::shared_ptr<ExplorerData>> Subs;
    ExplorerData* Parent = nullptr;

    // Null when the text is not a tree.
    static std::shared_ptr<ExplorerData> FromJson(const std::string& text);
    // A tree from a JSON text resource ("explorer/node"); null when missing or unreadable.
    static std::shared_ptr<ExplorerData> FromResource(const std::string& path);

    bool IsLeaf() const { return Subs.empty(); }
    std::string Path() const;
    void AssignParentRecursive();
    std::shared_ptr<ExplorerData> FindSubByName(const std::string& name) const;
    // Removes the first child named `name`; false when there is none.
    bool RemoveSubByName(const std::string& name);
    // The value of the first "key:value" pair of ExtraParam whose key is `key`.
    std::optional<std::string> GetExtraParam(const std::string& key) const;
    // Every node without children, in pre-order.
    std::vector<std::shared_ptr<ExplorerData>> GetAllLeaves();
};

} // namespace Quorvel::UI
