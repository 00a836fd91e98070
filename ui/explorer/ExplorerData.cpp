/*
 * Builds the trees of pages and entries behind the explorer menus, from JSON text, resources,
 * option lists or files on disk, and answers questions about them. A node owns its children
 * through Subs, while Parent is a plain back pointer that Root and Path follow, so
 * AssignParentRecursive or append has to run once nodes are attached. Filter and the Append
 * methods change the tree in place. GetLeafByIndex, GetLeafIndex and GetFontIndex share the
 * numbering of GetAllLeaves, so an index holds just as long as the tree keeps its shape.
 */
#include "ui/explorer/ExplorerData.h"

#include "core/Env.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "engine/textmesh/FontFace.h"
#include "ui/kit/PanelFrame.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Quorvel::UI {

namespace fs = std::filesystem;

namespace {

// Members the tree resources store; anything else ("$id", "$type", unknown names) is ignored.
std::shared_ptr<ExplorerData> read(const nlohmann::json& j) {
    // Null for anything but an object; the Subs loop below skips such children instead of failing
    // the whole tree.
    if (!j.is_object()) return nullptr;
    auto d = std::make_shared<ExplorerData>();
    // A missing key or a value of the wrong type leaves the field at its default, here and in
    // flag.
    auto text = [&](const char* key, std::string& field) {
        if (auto it = j.find(key); it != j.end() && it->is_string()) field = it->get<std::string>();
    };
    auto flag = [&](const char* key, bool& field) {
        if (auto it = j.find(key); it != j.end() && it->is_boolean()) field = it->get<bool>();
    };
    text("Name", d->Name);
    text("WarningBox", d->WarningBox);
    // The layer filters: one comma-separated text, or a list of layer kinds.
    auto kinds = [&](const char* key, std::string& field) {
        // Both stored forms end as one comma-separated text, so ["A", "B"] is kept as "A,B"; list
        // items that are not strings are skipped.
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_string()) field = it->get<std::string>();
        else if (it->is_array())
            for (const auto& k : *it)
                if (k.is_string()) field += (field.empty() ? "" : ",") + k.get<std::string>();
    };
    kinds("Exclude", d->Exclude);
    kinds("Equal", d->Equal);
    text("ExtraParam", d->ExtraParam);
    flag("ShowHeader", d->ShowHeader);
    flag("CanSearch", d->CanSearch);
    flag("EnableScroll", d->EnableScroll);
    flag("AutoDestroy", d->AutoDestroy);
    flag("Repeats", d->Repeats);
    if (auto it = j.find("PageType"); it != j.end() && it->is_number_integer()) {
        // The range check keeps the cast within the enum and relies on Help being its last value.
        const int v = it->get<int>();
        if (v >= 0 && v <= static_cast<int>(ExplorerData::EPage::Help))
            d->PageType = static_cast<ExplorerData::EPage>(v);
    }
    // The integer 1 selects the grid and any other integer the list; without an integer the
    // default stays.
    if (auto it = j.find("Layout"); it != j.end() && it->is_number_integer())
        d->Layout = it->get<int>() == 1 ? ExplorerData::EGroupLayout::Grid : ExplorerData::EGroupLayout::List;
    if (auto it = j.find("HeightScale"); it != j.end() && it->is_number()) {
        const float v = it->get<float>();
        // A JSON number can be too large for a float; a non-finite scale is dropped so that it
        // cannot reach Height.
        if (std::isfinite(v)) d->HeightScale = v;
    }
    if (auto it = j.find("Subs"); it != j.end() && it->is_array())
        for (const auto& s : *it)
            if (auto sub = read(s)) d->Subs.push_back(std::move(sub));
    return d;
}

// Items are not trimmed, and empty ones in the middle count: "a,,b" gives three items, "a, b"
// gives "a" and " b". An empty text gives no items, and a trailing comma adds none.
std::vector<std::string> splitComma(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream ss(list);
    std::string item;
    while (std::getline(ss, item, ',')) out.push_back(item);
    return out;
}

// Compares whole items, so "Text" is not found in the list "TextBox,Image".
bool names(const std::string& list, const std::string& key) {
    const auto items = splitComma(list);
    return std::find(items.begin(), items.end(), key) != items.end();
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Files of `dir` (with `recursive`, of its sub-folders too) with one of the extensions, newest
// first; files of equal time keep the listing order.
std::vector<fs::path> filesByTime(const fs::path& dir, const std::vector<std::string>& extensions, bool recursive) {
    // The write time is read once per file and stored beside its path, so the sort compares fixed
    // values and does not go back to the disk.
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    std::error_code ec;
    auto take = [&](const fs::directory_entry& e) {
        // A folder can carry a matching extension too; it is dropped here.
        if (!e.is_regular_file(ec)) return;
        const std::string ext = lower(e.path().extension().string());
        if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) return;
        found.emplace_back(fs::last_write_time(e.path(), ec), e.path());
    };
    for (const std::string& ext : extensions) {
        // Listed extension by extension, so ".otf" files come before ".ttf" ones at equal times.
        if (recursive) {
            // The error-code forms report a missing or unreadable folder through ec, which ends
            // the loop, so such a folder yields an empty list and no exception.
            for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
                if (lower(it->path().extension().string()) == ext) take(*it);
        } else {
            for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
                if (lower(it->path().extension().string()) == ext) take(*it);
        }
    }
    // Must stay a stable sort: the order by extension gathered above survives among equal times
    // only because of it.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<fs::path> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

std::shared_ptr<ExplorerData> node(const std::string& name, ExplorerData::EPage page,
                                   ExplorerData::EGroupLayout layout = ExplorerData::EGroupLayout::List) {
    auto d = std::make_shared<ExplorerData>();
    d->Name = name;
    d->PageType = page;
    d->Layout = layout;
    return d;
}

// Links the child's whole subtree before the child itself, so nodes pushed straight into Subs
// while a page was being filled get their Parent here. The parent is stored by address and must
// outlive the child's use of it.
void append(ExplorerData& parent, std::shared_ptr<ExplorerData> child) {
    child->AssignParentRecursive();
    child->Parent = &parent;
    parent.Subs.push_back(std::move(child));
}

} // namespace

// Returns a reference to the one shared source, so assigning to the result replaces the lookup for
// later calls. The built-in source reports a folder as no project when its info has an empty
// QVPath.
ProjectInfoSource& ProjectInfo() {
    static ProjectInfoSource source = [](const std::string& folder) -> std::optional<ProjetFileInfo> {
        ProjetFileInfo info = Project::ProjectLibrary::GetProjectInfo(folder);
        if (info.QVPath.empty()) return std::nullopt;
        return info;
    };
    return source;
}

// Text that doesn't parse is logged and gives null; valid JSON whose top value is not an object
// gives null without a log entry. Parents are linked once from the top, after read has built the
// whole tree.
std::shared_ptr<ExplorerData> ExplorerData::FromJson(const std::string& text) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("can't deserialize explorer:\n") + e.what());
        return nullptr;
    }
    auto tree = read(j);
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

std::shared_ptr<ExplorerData> ExplorerData::OptionTree(const std::string& path) {
    auto tree = FromResource(path);
    // The font tree is the one that gets entries from disk on top of its resource, so its content
    // can differ between two calls.
    if (tree && path == "explorer/font") {
        tree->AppendCustomFont();
        tree->AssignParentRecursive();
    }
    return tree;
}

std::shared_ptr<ExplorerData> ExplorerData::FromEnum(const std::string& name, const std::vector<std::string>& options,
                                                     int curSelected) {
    auto page = node(name, EPage::Navigation);
    for (const std::string& option : options) {
        auto leaf = std::make_shared<ExplorerData>();
        // "Linear|1" gives the name "Linear" and the parameter "1". Without a bar the whole option
        // is the name, and with two or more bars the part before the first is the name and no
        // parameter is set.
        const size_t bar = option.find('|');
        leaf->Name = option.substr(0, bar);
        if (bar != std::string::npos && option.find('|', bar + 1) == std::string::npos)
            leaf->ExtraParam = option.substr(bar + 1);
        page->Subs.push_back(std::move(leaf));
    }
    // Stored unchecked; it counts in the order of options, because each option adds exactly one
    // entry.
    page->SelectedSubIndex = curSelected;
    page->AssignParentRecursive();
    return page;
}

const ExplorerData& ExplorerData::Root() const { return Parent ? Parent->Root() : *this; }

// Joins the names from the topmost node down, as in "Menu/Page/Entry". With Parent not yet linked
// it would stop short and give just the node's own name.
std::string ExplorerData::Path() const { return Parent ? Parent->Path() + "/" + Name : Name; }

// These four page types are shown as grids whatever Layout says; the stored value counts for the
// others.
ExplorerData::EGroupLayout ExplorerData::MyLayout() const {
    switch (PageType) {
    case EPage::Lut:
    case EPage::Model:
    case EPage::Effect:
    case EPage::Fill: return EGroupLayout::Grid;
    default: return Layout;
    }
}

float ExplorerData::Height() const {
    const float row = PanelFrame::Metrics().PramItemHeight;
    // The floor of 60 also catches zero and negative scales: a row of 80 at scale 0.5 would be 40
    // and becomes 60.
    return std::max(row * HeightScale, 60.0f);
}

// Sets the links below this node and leaves its own Parent alone, so it can run on a subtree that
// is already attached.
void ExplorerData::AssignParentRecursive() {
    for (auto& s : Subs) {
        s->Parent = this;
        s->AssignParentRecursive();
    }
}

// Looks at direct children only and returns the first of several with the same name.
std::shared_ptr<ExplorerData> ExplorerData::FindSubByName(const std::string& name) const {
    for (const auto& s : Subs)
        if (s->Name == name) return s;
    return nullptr;
}

bool ExplorerData::RemoveSubByName(const std::string& name) {
    for (auto it = Subs.begin(); it != Subs.end(); ++it)
        if ((*it)->Name == name) {
            // Erasing invalidates the iterator, so the loop has to end here; a second child of the
            // same name stays.
            Subs.erase(it);
            return true;
        }
    return false;
}

// Reads "key:value" items. In "Icon:folder,Size:2:x" the key "Size" gives "2", as a further colon
// ends the value. The first matching item wins, and a key with nothing after its colon gives an
// empty text rather than no value.
std::optional<std::string> ExplorerData::GetExtraParam(const std::string& key) const {
    for (const std::string& pair : splitComma(ExtraParam)) {
        const size_t colon = pair.find(':');
        // The text before the colon must equal the whole key; items without a colon are passed
        // over.
        if (colon == std::string::npos || pair.compare(0, colon, key) != 0 || colon != key.size()) continue;
        const size_t second = pair.find(':', colon + 1);
        return pair.substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1);
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<ExplorerData>> ExplorerData::GetAllPages() {
    std::vector<std::shared_ptr<ExplorerData>> out;
    if (IsLeaf()) return out;
    // Needs a node held by a shared_ptr; shared_from_this throws std::bad_weak_ptr otherwise. A
    // page precedes its sub-pages in the result.
    out.push_back(shared_from_this());
    for (auto& s : Subs) {
        auto more = s->GetAllPages();
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

// Depth first in the order of Subs, which defines the leaf numbering. The starting node is not
// listed itself.
void ExplorerData::collectLeaves(std::vector<std::shared_ptr<ExplorerData>>& out) {
    for (auto& s : Subs) {
        // A Help page counts as an entry even when it has children, and the walk still goes on
        // into them.
        if (s->IsLeaf() || s->PageType == EPage::Help) out.push_back(s);
        s->collectLeaves(out);
    }
}

std::vector<std::shared_ptr<ExplorerData>> ExplorerData::GetAllLeaves() {
    std::vector<std::shared_ptr<ExplorerData>> out;
    collectLeaves(out);
    return out;
}

std::shared_ptr<ExplorerData> ExplorerData::GetLeafByIndex(int index) {
    const auto leaves = GetAllLeaves();
    // The sign is tested before the cast to size_t, where a negative index would turn into a huge
    // one.
    if (index < 0 || index >= static_cast<int>(leaves.size())) return nullptr;
    return leaves[static_cast<size_t>(index)];
}

int ExplorerData::GetLeafIndex(const std::string& path) {
    const auto leaves = GetAllLeaves();
    for (size_t i = 0; i < leaves.size(); ++i)
        if (leaves[i]->Path() == path) return static_cast<int>(i);
    // An unknown path gives 0, the same answer as for the first leaf, whereas GetFontIndex answers
    // -1 when nothing matches.
    return 0;
}

int ExplorerData::GetFontIndex(const std::string& path) {
    // Only file names are compared, so "/a/x.ttf" finds a leaf stored as "/b/x.ttf"; with equal
    // names in several folders the first leaf wins.
    const std::string file = fs::path(path).filename().string();
    const auto leaves = GetAllLeaves();
    for (size_t i = 0; i < leaves.size(); ++i) {
        // Passes over leaves that are not fonts but still counts them, so the result remains a
        // valid index for GetLeafByIndex.
        if (!Engine::FontFace::IsFontFileName(leaves[i]->Name)) continue;
        if (fs::path(leaves[i]->Name).filename().string() == file) return static_cast<int>(i);
    }
    return -1;
}

void ExplorerData::Filter(const std::string& key) {
    // Runs backwards so that an erase shifts just the children already visited.
    for (size_t i = Subs.size(); i-- > 0;) {
        ExplorerData& sub = *Subs[i];
        // Noted before the recursion, which may empty the list: a node that had no children to
        // begin with must not be taken for an emptied folder.
        const bool hadEntries = !sub.Subs.empty();
        sub.Filter(key);
        // Equal admits the listed kinds and Exclude bars them, an empty list setting no limit. For
        // the key "Text", Equal "Image" removes the node, and so does Exclude "Text", even if
        // Equal names "Text" as well.
        const bool kept = (sub.Equal.empty() || names(sub.Equal, key)) &&
                          (sub.Exclude.empty() || !names(sub.Exclude, key));
        // A folder whose every entry was filtered out offers nothing to this layer.
        if (!kept || (hadEntries && sub.Subs.empty())) Subs.erase(Subs.begin() + static_cast<long>(i));
    }
}

std::vector<std::pair<std::string, std::vector<std::string>>>
ExplorerData::GetTagedFiles(const std::vector<std::string>& projectFiles) {
    return Project::ProjectLibrary::GetTagedFiles(projectFiles);
}

void ExplorerData::AppendCustomFont() {
    const fs::path dir = Env::CustomFontDir();
    std::error_code ec;
    // A failure is left in ec and does not throw; the listing then finds no files and the page
    // holds just its import entry.
    fs::create_directories(dir, ec);
    auto page = node("_CustomFonts", EPage::Font, EGroupLayout::Grid);
    for (const fs::path& f : filesByTime(dir, {".otf", ".ttf", ".ttc"}, false)) {
        auto leaf = std::make_shared<ExplorerData>();
        // The leaf's name is the full path of the font file, which is what GetFontIndex takes
        // apart again.
        leaf->Name = f.string();
        page->Subs.push_back(std::move(leaf));
    }
    auto import = std::make_shared<ExplorerData>();
    import->Name = "_import_font";
    // Added after the files, so the fonts keep the first positions on this page.
    page->Subs.push_back(std::move(import));
    append(*this, std::move(page));
}

void ExplorerData::AppendImportMenu() {
    auto importPage = node("_Import", EPage::Navigation);
    importPage->ExtraParam = "Icon:folder"; // a page of entries, shown as the menu's other pages are
    std::vector<std::string> files;
    for (const fs::path& f : filesByTime(Env::ProjectBaseDir(), {".qv"}, true)) files.push_back(f.string());

    auto projects = node("_ImportProject", EPage::Project, EGroupLayout::Grid);
    auto all = node("_all_projects", EPage::Project);
    // Remembers each folder's answer, a missing one included, because a folder can turn up in the
    // full list and under several tags and should be looked up once.
    std::vector<std::pair<std::string, std::optional<ProjetFileInfo>>> seen;
    auto entryOf = [&](const std::string& folder) {
        for (const auto& s : seen)
            if (s.first == folder) return s.second;
        // The source can be replaced, even by an empty function, and calling an empty
        // std::function would throw.
        auto info = ProjectInfo() ? ProjectInfo()(folder) : std::nullopt;
        seen.emplace_back(folder, info);
        return info;
    };
    // Makes a new leaf per use, since a node has a single Parent and cannot sit on two pages; the
    // info is copied into each.
    auto leafOf = [](const std::string& folder, const ProjetFileInfo& info) {
        auto leaf = node(folder, EPage::Project);
        leaf->Extra = info;
        return leaf;
    };
    for (const std::string& file : files) {
        // A project is identified by the folder around its file: "/p/one/a.qv" stands for
        // "/p/one".
        const std::string folder = fs::path(file).parent_path().string();
        // Folders without project info are left out; the others keep the newest-first order of
        // files.
        if (auto info = entryOf(folder)) all->Subs.push_back(leafOf(folder, *info));
    }
    // The page of all projects goes in ahead of the tag pages, so it is the first child.
    projects->Subs.push_back(std::move(all));
    for (const auto& [tag, folders] : GetTagedFiles(files)) {
        auto page = node(tag, EPage::Project);
        for (const std::string& folder : folders)
            if (auto info = entryOf(folder)) page->Subs.push_back(leafOf(folder, *info));
        projects->Subs.push_back(std::move(page));
    }
    // The pages below were pushed without a Parent; this append links them to projects, and the
    // last one attaches the finished menu to this tree.
    append(*importPage, std::move(projects));
    append(*importPage, node("_ImportTemplate", EPage::Navigation));
    append(*this, std::move(importPage));
}

} // namespace Quorvel::UI
