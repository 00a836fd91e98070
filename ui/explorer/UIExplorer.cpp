/*
 * Runs the explorer panel: Load takes one from the pool and clears it, Activate shows a page of a
 * tree, and Destroy hands the panel back. Activate sets up title, header and search, then fills
 * either the list with a row per child or the grid with the tiles of one tag. The handler is
 * passed to the items and carried along by Back and by searches, so it outlasts a single page. A
 * search shows a temporary page of matches through Activate too, while curPage_ goes back to
 * naming the page it began on. Between Load and the first Activate the panel shows its loading
 * state.
 */
#include "ui/explorer/UIExplorer.h"
#include "model/OpenProject.h"

#include "core/Context.h"
#include "core/Extension.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/scene/Handle.h"
#include "engine/ui/UiPool.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/UITag.h"
#include "ui/props/UIWarningBox.h"
#include "ui/explorer/UIExplorerGroup.h"
#include "ui/explorer/UIExplorerItem.h"

#include <algorithm>

namespace Quorvel::UI {

using Engine::SceneObject;
using Page = ExplorerData::EPage;

namespace {

// The names are part of the item template paths, so they have to agree with the registered ones.
// The return after the switch covers a value outside the enum.
const char* PageName(Page p) {
    switch (p) {
    case Page::Navigation: return "Navigation";
    case Page::Lut: return "Lut";
    case Page::Model: return "Model";
    case Page::Project: return "Project";
    case Page::Font: return "Font";
    case Page::Effect: return "Effect";
    case Page::Fill: return "Fill";
    case Page::Preset: return "Preset";
    case Page::Help: return "Help";
    }
    return "Navigation";
}

// The pooled item template of a page's kind: "Prefab/UI/Explorer/" + the kind, and for project
// pages their layout too.
std::string ItemTemplate(const ExplorerData& page) {
    // A project page in list layout gives "Prefab/UI/Explorer/ProjectList", a font page
    // "Prefab/UI/Explorer/Font".
    std::string name = std::string("Prefab/UI/Explorer/") + PageName(page.PageType);
    if (page.PageType == Page::Project) name += page.MyLayout() == ExplorerData::EGroupLayout::Grid ? "Grid" : "List";
    return name;
}

// Chooses between the two groups by kind, not by layout: a project page laid out as a list still
// goes to PreviewGroup. Activate and shownGroup both ask here, so that releasing a page reaches
// the group that was filled.
bool IsListPage(Page p) { return p == Page::Navigation || p == Page::Font || p == Page::Preset; }

// Works byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative values, which bytes above 127 are where char is signed.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The node must already be held by a shared_ptr, or shared_from_this throws. The const_cast is
// there because Root returns a const reference.
std::shared_ptr<ExplorerData> Owned(const ExplorerData& node) {
    return const_cast<ExplorerData&>(node).shared_from_this();
}

} // namespace

// Returns null, after logging an error, when the pool gives no object or one without a UIExplorer;
// such an object is destroyed again and not left under the parent.
UIExplorer* UIExplorer::Load(SceneObject* parent) {
    SceneObject* o = Engine::UI::UiPool::Get(Template, parent);
    auto* e = o ? o->GetComponent<UIExplorer>() : nullptr;
    if (!e) {
        Engine::Log::Error("explorer: no template " + std::string(Template));
        if (o) Engine::UI::UiPool::Destroy(o);
        return nullptr;
    }
    Engine::UI::RectTransform* r = Engine::UI::RectOf(o);
    r->SetLocalScale(glm::vec2(1.0f));
    r->StretchToParent();
    o->SetName("Explorer");
    o->SetActive(true);
    r->SetAsLastSibling();
    // A pooled panel comes back with the state of its last use. This flag matters most: Activate
    // returns at once while it is set.
    e->destroyed_ = false;
    e->curPage_.reset();
    e->tree_.reset();
    e->searchTree_.reset();
    e->handler_ = nullptr;
    e->preInit_ = e->onDestroy_ = nullptr;
    e->tagSelectedCB_ = nullptr;
    e->inSearch_ = false;
    // A pooled panel keeps its field: the next search starts empty.
    if (e->SearchInput) e->SearchInput->SetTextWithoutNotify("");
    e->lastTag_.clear();
    e->ShowLoading(true);
    if (auto ctx = Quorvel::OpenProject::Current().Context) ctx->CurExplorer = e;
    return e;
}

// Turning loading off switches the header on even for a page that hides it, so Activate applies
// ShowHeader after this call. The search bar comes back only when a search is on.
void UIExplorer::ShowLoading(bool flag) {
    if (Header) Header->Owner()->SetActive(!flag);
    if (Content) Content->Owner()->SetActive(!flag);
    showSearchBar(!flag && inSearch_);
    if (Loading) Loading->SetActive(flag);
}

// Does nothing without a page or once destroyed. All callbacks are replaced, so a call that passes
// just the handler drops the init, destroy and tag callbacks of the page before. The arguments are
// taken by value, which lets callers pass curPage_ and handler_ themselves. The page before is not
// released here; OnBack does that first.
void UIExplorer::Activate(std::shared_ptr<ExplorerData> exp, Handler handler, Callback initCB, Callback destroyCB,
                          TagCallback tagSelectedCB, bool fromSearch) {
    if (!exp || destroyed_) return;
    // 1. The page and its callbacks; the roots stay alive while any of their pages shows.
    curPage_ = exp;
    // The results page is the root of a small tree of its own and is kept apart, so tree_ goes on
    // holding the real tree, which the matches belong to and whose nodes point to their parents by
    // raw pointers.
    if (fromSearch) searchTree_ = Owned(exp->Root());
    else if (!tree_ || &tree_->Root() != &exp->Root()) tree_ = Owned(exp->Root());
    handler_ = std::move(handler);
    preInit_ = std::move(initCB);
    onDestroy_ = std::move(destroyCB);
    tagSelectedCB_ = std::move(tagSelectedCB);
    if (CloseArea) CloseArea->SetActive(true);
    // Escape closes the explorer as Back on its top page does.
    ModalStack::Push(this, [self = Engine::Handle<UIExplorer>(this)] {
        if (UIExplorer* e = self.Get(); e && !e->destroyed_) e->Close();
    });
    UIStyle& style = UIStyle::Instance();
    for (Engine::UI::Graphic* g : Fronts)
        if (g) g->color = style.Front(0);

    // 2. The title: each segment of the path localised, joined by " > ".
    std::string title;
    std::string path = exp->Path();
    size_t start = 0;
    // For "A/B" the first pass takes "A" and moves start to 2, the second takes "B" and moves it
    // to 4, past the size of 3, which ends the loop. An empty path still gets one pass, with an
    // empty segment.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (!title.empty()) title += " > ";
        title += Extension::LocString(path.substr(start, end - start));
        start = end + 1;
    }
    if (Title) Title->SetText(title);

    // 3 to 5. Back to the top, out of loading, the init callback, scrolling and the header.
    ShowLoading(false);
    for (UIExplorerGroup* g : {NavigationGroup, PreviewGroup})
        if (g && g->ScrollRect) {
            // Both groups are reset, since either may still be scrolled or gliding from an earlier
            // page.
            g->ScrollRect->SetVerticalNormalizedPosition(1.0f);
            g->ScrollRect->StopMovement();
            g->ScrollRect->vertical = exp->EnableScroll;
        }
    // Runs before ShowHeader, the height, CanSearch and the children are read, so changes it makes
    // to those still count. The title and EnableScroll have already been applied by now.
    if (preInit_) preInit_();
    const float headerH = exp->ShowHeader ? exp->Height() : 0.0f;
    if (Header) {
        Header->Owner()->SetActive(exp->ShowHeader);
        Header->SetSizeDelta(glm::vec2(Header->SizeDelta().x, headerH));
    }
    if (HeaderBkg) HeaderBkg->color = style.Bkg(2);
    if (Bkg) Bkg->color = style.Bkg(1);
    if (Title) Title->color = style.Front(0);
    // The content starts right below the header; a height of 0 lets it take the header's place.
    if (Content) Content->SetOffsetMax(glm::vec2(Content->OffsetMax().x, -headerH));

    // 6. Search.
    if (!fromSearch) inSearch_ = false;
    showSearchBar(inSearch_ && exp->CanSearch);
    colourSearchIcon(inSearch_ && fromSearch);
    if (Search) Search->Owner()->SetActive(exp->CanSearch);

    // 7 to 9. The item templates for the kind, then the list or the tags over the grid.
    for (UIExplorerGroup* g : {NavigationGroup, PreviewGroup})
        if (g) g->Owner()->SetActive(false);
    if (TagContainer) TagContainer->Owner()->SetActive(false); // it would cover a list's first row
    if (IsListPage(exp->PageType)) showList(*exp);
    else showPreview(*exp);
}

// Fills the list with a row for each child of the page, then adds the page's warning, if it has
// one.
void UIExplorer::showList(const ExplorerData& page) {
    if (!NavigationGroup) return;
    NavigationGroup->Owner()->SetActive(true);
    NavigationGroup->SetLayout(page.MyLayout(), true);
    const std::string tmpl = ItemTemplate(page);
    auto subs = page.Subs; // the items may change the tree (a deleted font removes its node)
    NavigationGroup->Reset(
        static_cast<int>(subs.size()),
        [&](int i, GroupItem* item) {
            auto* e = dynamic_cast<UIExplorerItem*>(item);
            if (!e) return;
            const auto& child = subs[static_cast<size_t>(i)];
            e->Activate(this, child, handler_);
            // The height goes to both places because the list takes its rows' heights from the
            // preferred height of their layout elements, not from the rect alone.
            e->Rect()->SetSizeDelta(glm::vec2(e->Rect()->SizeDelta().x, child->Height()));
            if (auto* le = e->Owner()->GetComponent<Engine::UI::LayoutElement>()) le->preferredHeight = child->Height();
        },
        tmpl);
    if (!page.WarningBox.empty() && NavigationGroup->Group) {
        // Below the rows, in the list's own flow (the next rebuild removes it with the rows).
        Engine::SceneObject* list = NavigationGroup->Group->Owner();
        auto* box = UIWarningBox::Create(list, Engine::UI::RectOf(list)->Width());
        box->Activate(page.WarningBox, -1.0f, UIWarningBox::Type::Warning);
        // The list controls its children's heights, so the box has to state its own, measured
        // after Activate has given it its text.
        box->Owner()->AddComponent<Engine::UI::LayoutElement>()->preferredHeight =
            Engine::UI::RectOf(box->Owner())->Height();
    }
}

// Two levels of the tree are shown at once: the page's children become tags, and the children of
// the chosen one become tiles. tags_ and tagPages_ run in parallel, so both must get an entry for
// each child.
void UIExplorer::showPreview(const ExplorerData& page) {
    if (!PreviewGroup) return;
    PreviewGroup->Owner()->SetActive(true);
    PreviewGroup->SetLayout(page.MyLayout(), false);
    PreviewGroup->MultiSelect = page.PageType == Page::Project;
    tags_.clear();
    tagPages_.clear();
    for (const auto& child : page.Subs) {
        const std::string tag = child->Name.empty() ? "dummy" : child->Name;
        tags_.push_back(tag);
        // A tag met again keeps the items of its first page.
        auto first = std::find(tags_.begin(), tags_.end() - 1, tag);
        // The search above stops before the tag just added, so its end means the tag is new. With
        // tags A, B, A the third entry finds index 0 and takes the page of the first A.
        tagPages_.push_back(first != tags_.end() - 1 ? tagPages_[static_cast<size_t>(first - tags_.begin())] : child);
    }
    if (TagContainer) {
        TagContainer->Owner()->SetActive(true);
        // lastTag_ is passed along so that a page with the same tag can open on it again.
        TagContainer->Activate(
            tags_, [this](const std::string& tag) { OnSelectTag(tag); }, lastTag_);
    } else if (!tags_.empty()) {
        // Without a tag bar, the tag chosen last is kept if this page has it, otherwise the first
        // one is taken. A page without children selects nothing.
        OnSelectTag(std::find(tags_.begin(), tags_.end(), lastTag_) != tags_.end() ? lastTag_ : tags_.front());
    }
}

// Refills the grid with the items of one tag; an unknown tag changes nothing. The template follows
// the kind of the current page, not that of the tag's node.
void UIExplorer::OnSelectTag(const std::string& tag) {
    if (!PreviewGroup || !curPage_) return;
    auto it = std::find(tags_.begin(), tags_.end(), tag);
    if (it == tags_.end()) return;
    auto tagPage = tagPages_[static_cast<size_t>(it - tags_.begin())];
    // A copy of the pointers, so the nodes being shown stay alive if the tree changes during the
    // fill.
    auto subs = tagPage->Subs;
    PreviewGroup->Reset(
        static_cast<int>(subs.size()),
        [&](int i, GroupItem* item) {
            if (auto* e = dynamic_cast<UIExplorerItem*>(item))
                e->Activate(this, subs[static_cast<size_t>(i)], handler_);
        },
        ItemTemplate(*curPage_));
    // Stored before the callback, so lastTag_ is already up to date if that callback shows another
    // page.
    lastTag_ = tag;
    if (tagSelectedCB_) tagSelectedCB_(tag);
}

// Shows the leaves whose localised name contains the text, ignoring case. Empty text shows the
// starting page again through a plain Activate, which also leaves search mode.
void UIExplorer::OnSearch(const std::string& text) {
    if (!curPage_) return;
    if (text.empty()) {
        Activate(curPage_, handler_);
        return;
    }
    // Held here because Activate is about to put the results page into curPage_.
    const auto origin = curPage_;
    const std::string needle = Lower(text);
    auto result = std::make_shared<ExplorerData>();
    result->Name = origin->Name;
    // The kind is copied so that the results use the same group and item template as the page, and
    // so that shownGroup still gives the right group once curPage_ names the page again.
    result->PageType = origin->PageType;
    result->ShowHeader = result->CanSearch = true;
    const bool effects = origin->PageType == Page::Effect;
    std::shared_ptr<ExplorerData> holder = result;
    // An effect page shows children as tags and grandchildren as tiles, so the matches go one
    // level deeper, under a single tag named by the localised "_result".
    if (effects) {
        holder = std::make_shared<ExplorerData>();
        holder->Name = Extension::LocString("_result");
        holder->PageType = origin->PageType;
        holder->ShowHeader = holder->CanSearch = true;
        result->Subs.push_back(holder);
        holder->Parent = result.get();
    }
    // The matches keep their own parents, so a pick reports their real path.
    const auto repeated = [](const ExplorerData& leaf) {
        // Climbs from the parent to the root, so a repeating folder at any height above the leaf
        // leaves it out. The leaf's own flag is not looked at.
        for (const ExplorerData* d = leaf.Parent; d; d = d->Parent)
            if (d->Repeats) return true;
        return false;
    };
    // Covers the whole tree from the root, not just the page on show. For effects, only leaves
    // with "_AssetStore" somewhere in their path count.
    for (const auto& leaf : Owned(origin->Root())->GetAllLeaves()) {
        if (effects && leaf->Path().find("_AssetStore") == std::string::npos) continue;
        if (repeated(*leaf)) continue;
        // The typed text may stand anywhere in the name: "LUR" finds "Blur", since both sides are
        // put in lower case.
        if (Lower(Extension::LocString(leaf->Name)).find(needle) != std::string::npos) holder->Subs.push_back(leaf);
    }
    Activate(result, handler_, nullptr, nullptr, nullptr, true);
    // Clearing the search shows the page it began on; Back goes to that page's parent.
    curPage_ = origin;
}

// Opening the search shows the field and puts the cursor in it. Closing it empties the field
// without its event, so that the starting page is shown once, by the call below, and not twice.
void UIExplorer::OnClickSearchIcon() {
    inSearch_ = !inSearch_;
    showSearchBar(inSearch_);
    colourSearchIcon(inSearch_);
    if (inSearch_) {
        if (SearchInput) SearchInput->ActivateInputField();
    } else {
        if (SearchInput) SearchInput->SetTextWithoutNotify("");
        OnSearch("");
    }
}

void UIExplorer::showSearchBar(bool shown) {
    if (!SearchBar) return;
    SearchBar->SetActive(shown);
    // The list and the grid start below the field while it shows, so the typed text stays seen.
    const float top = shown ? Engine::UI::RectOf(SearchBar)->Height() : 0.0f;
    // For the grid the parent is moved, which takes the tag bar along; the list moves by itself.
    // With a bar 56 high the top offset becomes -56, and 0 again once it is hidden.
    for (UIExplorerGroup* g : {NavigationGroup, PreviewGroup}) {
        if (!g) continue;
        Engine::SceneObject* area = g == PreviewGroup && g->Owner()->Parent() ? g->Owner()->Parent() : g->Owner();
        auto* r = Engine::UI::RectOf(area);
        r->SetOffsetMax(glm::vec2(r->OffsetMax().x, -top));
    }
}

void UIExplorer::colourSearchIcon(bool active) {
    if (SearchIcon) SearchIcon->color = active ? glm::vec4(1.0f) : glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
}

void UIExplorer::OnDisable() {
    // A panel switched off while its search is being edited leaves search mode.
    if (!inSearch_) return;
    if (SearchInput) SearchInput->DeactivateInputField();
    inSearch_ = false;
    showSearchBar(false);
}

// Goes up one level with the same handler, or closes the panel when the page has no parent.
void UIExplorer::OnBack() {
    if (!curPage_) return;
    if (ExplorerData* parent = curPage_->Parent) {
        // Has to come before Activate, which overwrites the page and the destroy callback that the
        // release works with.
        ReleaseCurPage();
        // Activate always switches the close area on, so a panel whose owner had hidden it gets
        // that state back afterwards.
        const bool closeShown = CloseArea && CloseArea->ActiveSelf();
        Activate(parent->shared_from_this(), handler_);
        if (CloseArea) CloseArea->SetActive(closeShown);
        return;
    }
    Close();
}

// AutoDestroy is read and the handler copied before the call, because the handler may answer
// "_Destroy" by destroying the panel, which clears both curPage_ and handler_. The check of
// destroyed_ then avoids a second run. With AutoDestroy off, the panel stays until its owner
// destroys it.
void UIExplorer::Close() {
    const bool autoDestroy = !curPage_ || curPage_->AutoDestroy;
    Handler handler = handler_;
    if (handler) handler("_Destroy");
    if (autoDestroy && !destroyed_) Destroy();
}

UIExplorerGroup* UIExplorer::shownGroup() const {
    if (!curPage_) return nullptr;
    return IsListPage(curPage_->PageType) ? NavigationGroup : PreviewGroup;
}

// Items are released before the page's callback runs. The callback is not cleared here, so a
// second call would run it again; OnBack and Destroy both replace or clear it right afterwards.
void UIExplorer::ReleaseCurPage() {
    if (UIExplorerGroup* g = shownGroup())
        for (GroupItem* item : g->ItemList()) item->OnRelease();
    if (onDestroy_) onDestroy_();
}

void UIExplorer::Destroy() {
    if (destroyed_) return;
    // Set first, so that a release callback that calls Destroy or Activate again returns at once.
    destroyed_ = true;
    ModalStack::Remove(this);
    ReleaseCurPage();
    for (UIExplorerGroup* g : {NavigationGroup, PreviewGroup})
        if (g) g->DestroyChildren();
    // Cleared only if it still names this panel, as a newer one may have taken the place since.
    if (auto ctx = Quorvel::OpenProject::Current().Context; ctx && ctx->CurExplorer == this) ctx->CurExplorer = nullptr;
    // The pooled object may live on, so callbacks and trees are dropped here, or it would keep
    // everything they hold alive until its next use.
    handler_ = nullptr;
    preInit_ = onDestroy_ = nullptr;
    tagSelectedCB_ = nullptr;
    curPage_.reset();
    tree_.reset();
    searchTree_.reset();
    // Resources are not cached by the engine, so there is nothing left over to unload.
    Engine::UI::UiPool::Destroy(Owner());
}

// The height of the current page's rows as a list, without the header, taking the first child's
// height for every row. Three rows of 64 with a spacing of 2 and no top padding give 192 + 4 =
// 196. It is 0 without a page, children or list group.
float UIExplorer::GetHeight() const {
    if (!curPage_ || curPage_->Subs.empty() || !NavigationGroup) return 0.0f;
    const float rows = static_cast<float>(curPage_->Subs.size());
    float height = curPage_->Subs.front()->Height() * rows;
    if (auto* list = NavigationGroup->VerticalLayoutGroup())
        height += static_cast<float>(list->padding.top) + list->spacing * (rows - 1.0f);
    return height;
}

} // namespace Quorvel::UI
