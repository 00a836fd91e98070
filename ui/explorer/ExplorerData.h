#pragma once
// The tree behind every menu, browser page and option picker: read from a JSON text resource or
// built in code. A chosen leaf is reported by its path, the names from the root down joined by
// "/". Main thread only; a tree belongs to whoever asked for it.
#include "project/ProjectLibrary.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel::UI {

class ExplorerData : public std::enable_shared_from_this<ExplorerData> {
public:
    enum class EPage : int { Navigation = 0, Lut, Model, Project, Font, Effect, Fill, Preset, Help };
    enum class EGroupLayout : int { List = 0, Grid };

    std::string Name;
    // Shown unchanged in a warning row below a list page's rows.
    std::string WarningBox;
    EPage PageType = EPage::Navigation;
    EGroupLayout Layout = EGroupLayout::List;
    bool ShowHeader = true;
    bool CanSearch = false;
    bool EnableScroll = true;
    bool AutoDestroy = true;
    // Its entries stand elsewhere in the tree too (recently used ones): a search lists them once,
    // from there.
    bool Repeats = false;
    float HeightScale = 1.0f;
    // Comma-separated filter keys (layer class names) that remove, or alone keep, the node.
    std::string Exclude;
    std::string Equal;
    // "key:value" pairs, or a whole value for help articles, presets and options.
    std::string ExtraParam;
    // In memory only: a render target shown as the row's picture, or a project entry.
    std::any Extra;
    std::vector<std::shared_ptr<ExplorerData>> Subs;
    ExplorerData* Parent = nullptr; // never stored
    int SelectedSubIndex = -1;      // the chosen option of an option list, never stored

    // Null when the text is not a tree ("can't deserialize explorer:" logged).
    static std::shared_ptr<ExplorerData> FromJson(const std::string& text);
    // A tree from a JSON text resource ("explorer/node"); null when missing or unreadable.
    static std::shared_ptr<ExplorerData> FromResource(const std::string& path);
    // The option tree of a choice: the resource, and for the font tree ("explorer/font") the
    // user's imported fonts and the import entry appended as "_CustomFonts".
    static std::shared_ptr<ExplorerData> OptionTree(const std::string& path);
    // An option list: one leaf per option; "Sine|Icon:interp_1" gives "Sine" with that ExtraParam.
    static std::shared_ptr<ExplorerData> FromEnum(const std::string& name, const std::vector<std::string>& options,
                                                  int curSelected);

    bool IsLeaf() const { return Subs.empty(); }
    const ExplorerData& Root() const;
    std::string Path() const;
    // Grid for look-up-table, model, effect and fill pages whatever Layout says.
    EGroupLayout MyLayout() const;
    // The row height: the layout's parameter-row height times HeightScale, at least 60.
    float Height() const;

    void AssignParentRecursive();
    std::shared_ptr<ExplorerData> FindSubByName(const std::string& name) const;
    // Removes the first child named `name`; false when there is none.
    bool RemoveSubByName(const std::string& name);
    // The value of the first "key:value" pair of ExtraParam whose key is `key` (up to a second ":").
    std::optional<std::string> GetExtraParam(const std::string& key) const;

    // Every node with children, this one included, in pre-order.
    std::vector<std::shared_ptr<ExplorerData>> GetAllPages();
    // Pre-order: nodes without children, and help pages (whose descendants follow them).
    std::vector<std::shared_ptr<ExplorerData>> GetAllLeaves();
    std::shared_ptr<ExplorerData> GetLeafByIndex(int index);
    // The first leaf with this path; 0 (the first option) when none has it.
    int GetLeafIndex(const std::string& path);
    // The first font leaf (a font file name, FontFace::IsFontFileName) of the same file name as
    // `path`; -1 when none.
    int GetFontIndex(const std::string& path);

    // Removes, depth first, children whose Equal does not name `key`, children whose Exclude does,
    // and folders left with no entries.
    void Filter(const std::string& key);

    // Project folders grouped by the text of their tag file, tags and folders in first-met order.
    static std::vector<std::pair<std::string, std::vector<std::string>>>
    GetTagedFiles(const std::vector<std::string>& projectFiles);
    // The "_CustomFonts" page of the custom-font folder, newest first, then "_import_font".
    void AppendCustomFont();
    // The "_Import" page: every project by date and by tag, then "_ImportTemplate".
    void AppendImportMenu();

private:
    void collectLeaves(std::vector<std::shared_ptr<ExplorerData>>& out);
};

// A project folder's entry in the project browser.
using ProjetFileInfo = Project::ProjetFileInfo;

// The facts of a project folder (the project library's reading by default); none for a folder
// without a project.
using ProjectInfoSource = std::function<std::optional<ProjetFileInfo>(const std::string& folder)>;
ProjectInfoSource& ProjectInfo();

} // namespace Quorvel::UI
