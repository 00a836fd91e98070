#pragma once
// The paged browser over an explorer tree: one page at a time, a list of rows (an inner node
// opens one page deeper) or a tag bar over a grid of preview tiles, a title made of the
// localised path, an optional search, and Back. The caller's handler gets the chosen leaf's path
// or a command ("_Destroy", the preset commands). A pooled panel that callers place into a
// container of their own; once destroyed it must not be used again.
#include "ui/kit/Widget.h"
#include "ui/explorer/ExplorerData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {
class Button;
class Graphic;
class Image;
class InputField;
class Label;
class LayoutGroup;
class RectTransform;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIExplorerGroup;
class UITagContainer;

class UIExplorer : public Widget {
public:
    using Handler = std::function<void(const std::string& path)>;
    using Callback = std::function<void()>;
    using TagCallback = std::function<void(const std::string& tag)>;
    static constexpr const char* Template = "Prefab/UI/Explorer/Explorer";

    // Template parts.
    Engine::UI::RectTransform* Header = nullptr;
    Engine::UI::Image* Bkg = nullptr;
    Engine::UI::Image* HeaderBkg = nullptr;
    Engine::UI::RectTransform* Content = nullptr;
    Engine::SceneObject* CloseArea = nullptr;
    UIExplorerGroup* NavigationGroup = nullptr;
    UIExplorerGroup* PreviewGroup = nullptr;
    UITagContainer* TagContainer = nullptr;
    Engine::SceneObject* Loading = nullptr;
    Engine::SceneObject* SearchBar = nullptr;
    Engine::UI::Button* Search = nullptr;
    Engine::UI::Image* SearchIcon = nullptr;
    Engine::UI::InputField* SearchInput = nullptr;
    std::vector<Engine::UI::Graphic*> Fronts;
    Engine::UI::Label* Title = nullptr;

    // An explorer from the pool, stretched over `parent` as its last child, in its loading state,
    // recorded as the context's current explorer. The caller then reads its tree and activates it.
    static UIExplorer* Load(Engine::SceneObject* parent);
    void ShowLoading(bool flag);
    // Shows page `exp`. The callbacks hold only for this page (pages opened inside pass none).
    void Activate(std::shared_ptr<ExplorerData> exp, Handler handler, Callback initCB = nullptr,
                  Callback destroyCB = nullptr, TagCallback tagSelectedCB = nullptr, bool fromSearch = false);

    void OnSelectTag(const std::string& tag);
    void OnSearch(const std::string& text);
    void OnClickSearchIcon();
    void OnBack();
    // Reports "_Destroy" to the handler and closes unless the page keeps it (Escape, Back on the
    // top page).
    void Close();
    // Releases the page's items and returns the panel to the pool.
    void Destroy();
    void ReleaseCurPage();
    // The height the shown page's list needs (a prop row that embeds the explorer sizes itself so).
    float GetHeight() const;

    const std::shared_ptr<ExplorerData>& CurrentPage() const { return curPage_; }
    const Handler& GetHandler() const { return handler_; }
    bool InSearch() const { return inSearch_; }
    const std::string& LastTag() const { return lastTag_; }
    // The tag page the next activation opens on.
    void SetLastTag(const std::string& tag) { lastTag_ = tag; }

    void OnDisable() override;

private:
    void showList(const ExplorerData& page);
    void showPreview(const ExplorerData& page);
    UIExplorerGroup* shownGroup() const;
    // Shows or hides the search field; the pages' area gives it room.
    void showSearchBar(bool shown);
    void colourSearchIcon(bool active);

    std::vector<std::string> tags_;
    std::vector<std::shared_ptr<ExplorerData>> tagPages_; // the page of each tag, by first child met
    std::shared_ptr<ExplorerData> curPage_;
    // Roots kept alive while their pages show (pages only point to their parents).
    std::shared_ptr<ExplorerData> tree_, searchTree_;
    Handler handler_;
    Callback preInit_, onDestroy_;
    TagCallback tagSelectedCB_;
    bool inSearch_ = false;
    bool destroyed_ = false;
    std::string lastTag_;
};

} // namespace Quorvel::UI
