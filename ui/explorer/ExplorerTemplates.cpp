/*
 * Builds the explorer panel and its rows and tiles as trees of objects made in code, and registers
 * a builder for each template path. A builder gets a bare root, adds children and components to
 * it, and stores pointers to them in the fields of the controller component on that root, so the
 * controller can drive them without searching. List rows start from Row and picture tiles from
 * Tile, which add the parts they share. Button and field callbacks capture the controller by raw
 * pointer; both belong to the same tree. Registration has to run before a panel is loaded from
 * these paths.
 */
#include "ui/explorer/ExplorerTemplates.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/MarkdownText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiFind.h"
#include "engine/ui/UiPool.h"
#include "ui/kit/UITag.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/explorer/UIExplorerGroup.h"
#include "ui/explorer/items/UIExplorerItemEffect.h"
#include "ui/explorer/items/UIExplorerItemFill.h"
#include "ui/explorer/items/UIExplorerItemFont.h"
#include "ui/explorer/items/UIExplorerItemHelp.h"
#include "ui/explorer/items/UIExplorerItemLut.h"
#include "ui/explorer/items/UIExplorerItemModel.h"
#include "ui/kit/UITutorialVideo.h"
#include "ui/explorer/items/UIExplorerItemNavigation.h"
#include "ui/explorer/items/UIExplorerItemPreset.h"

namespace Quorvel::UI {

namespace {

using Engine::SceneObject;
using namespace Engine::UI;
using ShellWidgets::Place;

// Sizes in canvas units: the header and rows follow the layout's row height at run time.
constexpr float kHeader = 64, kTextSize = 20, kTileCell = 190, kSearchBar = 56;

// Raycasts are off so that a click on the picture reaches the button or row behind it. Only the
// size is set here; a caller that needs a fixed spot calls Place on the owner afterwards.
Image* IconAt(SceneObject* parent, const std::string& name, const std::string& svg, float size) {
    Image* img = UiControls::CreateImage(parent, name, glm::vec4(1.0f));
    img->raycastTarget = false;
    img->preserveAspect = true;
    img->SetIcon(svg);
    RectOf(img->Owner())->SetSizeDelta({size, size});
    return img;
}

// The button covers the full square while its picture takes 70 percent of it: a size of 44 gives
// an icon of 30.8. The child must keep the name "Icon", because the builders below look it up by
// that name to collect the images that get recoloured.
Button* IconButton(SceneObject* parent, const std::string& name, const std::string& svg, float size) {
    SceneObject* o = CreateUiObject(name, parent);
    RectOf(o)->SetSizeDelta({size, size});
    o->AddComponent<Image>()->color = glm::vec4(0.0f); // the hit area
    auto* b = o->AddComponent<Button>();
    Image* icon = IconAt(o, "Icon", svg, size * 0.7f);
    Place(icon->Owner(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {size * 0.7f, size * 0.7f});
    return b;
}

// The label starts empty, its text being set at run time, and does not wrap, so a long name stays
// on one line and cannot outgrow a row of fixed height.
Label* TextAt(SceneObject* parent, const std::string& name, float size, HAlign align) {
    Label* l = UiControls::CreateLabel(parent, name, "", size);
    l->alignment = align;
    l->wrap = false;
    return l;
}

// A scroll view under `parent` whose viewport holds a vertical list ("Rows") and a grid
// ("Tiles"); the explorer group shows one of them.
UIExplorerGroup* Group(SceneObject* parent, const std::string& name, float top) {
    SceneObject* o = CreateUiObject(name, parent);
    // `top` is the strip left free above the view: 52 makes room for the tag bar, 0 fills the
    // parent.
    RectOf(o)->StretchToParent(glm::vec2(0.0f), glm::vec2(0.0f, -top));
    o->AddComponent<Image>()->color = glm::vec4(0.0f);
    SceneObject* viewport = CreateUiObject("Viewport", o);
    RectOf(viewport)->StretchToParent();
    viewport->AddComponent<RectMask2D>();
    auto content = [&](const std::string& n) {
        SceneObject* c = CreateUiObject(n, viewport);
        // Anchored to the viewport's top edge with a top pivot and no height of its own: the size
        // fitter supplies the height, and the content grows downwards from the top.
        Place(c, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
        c->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        return c;
    };
    SceneObject* rows = content("Rows");
    auto* list = rows->AddComponent<VerticalLayoutGroup>();
    // The list sets its children's heights from their preferred height and does not stretch them,
    // so a page with two rows keeps them at row height instead of filling the view.
    list->childForceExpandHeight = false;
    list->childControlHeight = true;
    list->childControlWidth = true;
    list->spacing = 2;
    SceneObject* tiles = content("Tiles");
    auto* grid = tiles->AddComponent<GridLayoutGroup>();
    grid->cellSize = {kTileCell, kTileCell};
    grid->spacing = {8, 8};
    grid->padding = {8, 8, 8, 8};
    auto* scroll = o->AddComponent<ScrollRect>();
    scroll->viewport = RectOf(viewport);
    // The view starts out as a list, and the scroll content and the Group field below must name
    // the same one of the two layouts. UIExplorer calls SetLayout when it shows a page, before the
    // group is filled.
    scroll->content = RectOf(rows);
    scroll->horizontal = false;
    auto* g = o->AddComponent<UIExplorerGroup>();
    g->ListLayout = list;
    g->GridLayout = grid;
    g->Group = list;
    g->ScrollRect = scroll;
    return g;
}

// The children are made from back to front: the close area, the background, the header, the
// content and last the loading cover.
void BuildExplorer(SceneObject& root) {
    RectOf(&root)->StretchToParent();
    auto* e = root.AddComponent<UIExplorer>();
    e->CloseArea = CreateUiObject("CloseArea", &root);
    RectOf(e->CloseArea)->StretchToParent();
    e->Bkg = UiControls::CreateImage(&root, "Bkg", ShellColors::Pane());
    RectOf(e->Bkg->Owner())->StretchToParent();

    SceneObject* header = CreateUiObject("Header", &root);
    // The header's height and the matching top offset of the content are starting values;
    // UIExplorer::Activate replaces both with the page's own height, or with 0 when the page hides
    // its header.
    e->Header = Place(header, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kHeader});
    e->HeaderBkg = UiControls::CreateImage(header, "Bkg", ShellColors::Bar());
    RectOf(e->HeaderBkg->Owner())->StretchToParent();
    Button* back = IconButton(header, "Back", "SVG/back", kHeader - 8);
    Place(back->Owner(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {4, 0}, {kHeader - 8, kHeader - 8});
    back->onClick.AddListener([e] { e->OnBack(); });
    // Images in Fronts are given the style's front colour at each Activate. The search icon is
    // left out because its colour shows whether a search is on.
    e->Fronts.push_back(FindComponent<Image>(back->Owner(), "Icon"));
    e->Title = TextAt(header, "Title", kTextSize + 2, HAlign::Left);
    e->Title->bold = true;
    // The insets of 72 on both sides clear the buttons, which reach 60 units in from the edge (4
    // of margin and 56 of width).
    RectOf(e->Title->Owner())->StretchToParent(glm::vec2(kHeader + 8, 0), glm::vec2(-kHeader - 8, 0));
    e->Search = IconButton(header, "Search", "SVG/search", kHeader - 8);
    Place(e->Search->Owner(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-4, 0}, {kHeader - 8, kHeader - 8});
    e->SearchIcon = FindComponent<Image>(e->Search->Owner(), "Icon");
    e->Search->onClick.AddListener([e] { e->OnClickSearchIcon(); });

    SceneObject* content = CreateUiObject("Content", &root);
    e->Content = RectOf(content);
    e->Content->StretchToParent(glm::vec2(0.0f), glm::vec2(0.0f, -kHeader));
    e->SearchBar = CreateUiObject("SearchBar", content);
    Place(e->SearchBar, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kSearchBar});
    e->SearchInput = UiControls::CreateInputField(e->SearchBar, "SearchInput", "");
    RectOf(e->SearchInput->Owner())->StretchToParent(glm::vec2(8, 6), glm::vec2(-8, -6));
    // The typed words read at the rows' size.
    e->SearchInput->textComponent->fontSize = kTextSize;
    e->SearchInput->textComponent->color = ShellColors::Front();
    // This runs on every edit of the text, so the results follow the typing. Code that empties the
    // field uses SetTextWithoutNotify to keep from starting a search here.
    e->SearchInput->onValueChanged.AddListener([e](const std::string& t) { e->OnSearch(t); });
    e->SearchBar->SetActive(false);
    // The list and the grid sit below the search bar's place; the tag bar heads the grid.
    e->NavigationGroup = Group(content, "Navigation", 0);
    // The tag bar and the grid share this parent so that both can be moved down together when the
    // search bar opens.
    SceneObject* preview = CreateUiObject("Preview", content);
    RectOf(preview)->StretchToParent();
    // The bar comes from a template of its own. When the pool has none, the grid takes the whole
    // height and UIExplorer::showPreview picks a tag itself.
    SceneObject* bar = UiPool::Get("Prefab/UI/TagBar", preview);
    if (bar) {
        bar->SetName("Tags");
        e->TagContainer = bar->GetComponent<UITagContainer>();
    }
    e->PreviewGroup = Group(preview, "Tiles", bar ? 52.0f : 0.0f);
    e->PreviewGroup->Owner()->SetName("Group");
    if (e->TagContainer) e->TagContainer->PreviewRect = RectOf(e->PreviewGroup->Owner());
    // It hangs on the root and not in the content, since ShowLoading switches the header and the
    // content off and would hide the spinner with them.
    e->Loading = CreateUiObject("Loading", &root);
    RectOf(e->Loading)->StretchToParent();
    Image* spinner = IconAt(e->Loading, "Circle", "SVG/loading", 64);
    Place(spinner->Owner(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {64, 64});
}

// A row: the item over a hit area, its height set by the explorer.
template <class T>
T* Row(SceneObject& root) {
    // The height is a starting value. UIExplorer::showList later writes the child's height to both
    // the rect and the LayoutElement added here; without that element the list would have no
    // preferred height to read for the row.
    Place(&root, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kHeader});
    root.AddComponent<Image>()->color = ShellColors::Bar();
    root.AddComponent<LayoutElement>()->preferredHeight = kHeader;
    return root.AddComponent<T>();
}

// Lays out a menu row: a picture on the left, the text in the middle, and help and expand icons on
// the right. The project templates use this builder as well, so a change here shows in them too.
void BuildNavigation(SceneObject& root) {
    auto* item = Row<UIExplorerItemNavigation>(root);
    item->Preview = IconAt(&root, "Preview", "SVG/add", 40);
    Place(item->Preview->Owner(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {14, 0}, {40, 40});
    SceneObject* rt = CreateUiObject("PreviewRT", &root);
    // Both pictures share the left end of the row, this one from 8 to 72 and the icon from 14 to
    // 54, so the text starting at 84 clears either of them.
    Place(rt, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {8, 0}, {kHeader, kHeader});
    item->PreviewRT = rt->AddComponent<RawImage>();
    item->PreviewRT->raycastTarget = false;
    item->Text = TextAt(&root, "Text", kTextSize, HAlign::Left);
    RectOf(item->Text->Owner())->StretchToParent(glm::vec2(84, 0), glm::vec2(-110, 0));
    item->ExpandIcon = IconAt(&root, "ExpandIcon", "SVG/expand", 28);
    Place(item->ExpandIcon->Owner(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-14, 0}, {28, 28});
    item->Help = IconButton(&root, "Help", "SVG/help", 44);
    // Measured from the right edge, the expand icon takes 14 to 42 and the help button 52 to 96,
    // which is why the text stops at 110.
    Place(item->Help->Owner(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-52, 0}, {44, 44});
    item->Help->onClick.AddListener([item] { item->OnClickHelp(); });
    item->Dot = UiControls::CreateImage(&root, "Dot", glm::vec4(0.95f, 0.25f, 0.25f, 1.0f));
    item->Dot->raycastTarget = false;
    // The dot is centred 60 from the left and 14 below the top, which puts it just beside the
    // upper right corner of the 40-unit icon in a row of 64.
    Place(item->Dot->Owner(), {0, 1}, {0, 1}, {0.5f, 0.5f}, {60, -14}, {10, 10});
    item->Fronts = {item->ExpandIcon, FindComponent<Image>(item->Help->Owner(), "Icon")};
}

// A page uses one template for all its rows, so this one carries the parts of a font row, namely
// text, loading mark and delete button, as well as the import button that spans nearly the whole
// row.
void BuildFont(SceneObject& root) {
    auto* item = Row<UIExplorerItemFont>(root);
    item->Text = TextAt(&root, "Text", kTextSize + 4, HAlign::Left);
    // The right inset of 64 keeps the name clear of the delete button, which reaches 52 units in.
    RectOf(item->Text->Owner())->StretchToParent(glm::vec2(16, 0), glm::vec2(-64, 0));
    item->LoadingMark = IconAt(&root, "Loading", "SVG/loading", 32)->Owner();
    Place(item->LoadingMark, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {16, 0}, {32, 32});
    item->ImportFont = UiControls::CreateButton(&root, "ImportFont", "", "SVG/add");
    RectOf(item->ImportFont->Owner())->StretchToParent(glm::vec2(8, 4), glm::vec2(-8, -4));
    item->ImportFont->onClick.AddListener([item] { item->OnClick(); });
    item->DeleteFont = IconButton(&root, "DeleteFont", "SVG/delete", 44);
    Place(item->DeleteFont->Owner(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-8, 0}, {44, 44});
    item->DeleteFont->onClick.AddListener([item] { item->OnDeleteFont(); });
}

// As with fonts, one template carries two sets of parts: a name field with load and delete
// buttons, and a save button stretched over the row.
void BuildPreset(SceneObject& root) {
    auto* item = Row<UIExplorerItemPreset>(root);
    item->Name = UiControls::CreateInputField(&root, "Name", "");
    // From the right edge, Delete takes 8 to 52 and Load 56 to 100, so the field ends at 112.
    RectOf(item->Name->Owner())->StretchToParent(glm::vec2(12, 8), glm::vec2(-112, -8));
    item->Load = IconButton(&root, "Load", "SVG/check", 44);
    Place(item->Load->Owner(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-56, 0}, {44, 44});
    item->Load->onClick.AddListener([item] { item->OnLoad(); });
    item->Delete = IconButton(&root, "Delete", "SVG/delete", 44);
    Place(item->Delete->Owner(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-8, 0}, {44, 44});
    item->Delete->onClick.AddListener([item] { item->OnDelete(); });
    item->Save = UiControls::CreateButton(&root, "Save", "", "SVG/save");
    RectOf(item->Save->Owner())->StretchToParent(glm::vec2(8, 4), glm::vec2(-8, -4));
    item->Save->onClick.AddListener([item] { item->OnLoad(); });
    item->Fronts = {FindComponent<Image>(item->Load->Owner(), "Icon"),
                    FindComponent<Image>(item->Delete->Owner(), "Icon")};
    // Bound to the end of the edit and not to each change, so that a rename happens once with the
    // finished name and not at every key.
    item->Name->onEndEdit.AddListener([item](const std::string& name) { item->OnRename(name); });
}

// A tile: the preview over the name.
template <class T>
T* Tile(SceneObject& root) {
    // T needs a Preview and a Text field. In a cell of 190 the picture is 174 wide and 148 high,
    // from 34 above the bottom to 8 below the top, and the caption takes the strip from 4 to 32
    // beneath it.
    Place(&root, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {kTileCell, kTileCell});
    root.AddComponent<Image>()->color = ShellColors::Bar();
    auto* item = root.AddComponent<T>();
    SceneObject* pic = CreateUiObject("Preview", &root);
    RectOf(pic)->StretchToParent(glm::vec2(8, 34), glm::vec2(-8, -8));
    item->Preview = pic->AddComponent<RawImage>();
    item->Preview->raycastTarget = false;
    item->Text = TextAt(&root, "Text", kTextSize - 3, HAlign::Center);
    Place(item->Text->Owner(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 4}, {-8, 28});
    return item;
}

void BuildModel(SceneObject& root) {
    auto* item = Tile<UIExplorerItemModel>(root);
    item->LoadingMark = IconAt(&root, "Loading", "SVG/loading", 40)->Owner();
    // The raise of 14 puts the mark over the middle of the picture, which lies 13 above the middle
    // of the tile because the caption takes up the bottom.
    Place(item->LoadingMark, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 14}, {40, 40});
}

// Does not use Row or Tile: a help entry is an article of text with a video box along its bottom
// edge, and 600 is only its starting height.
void BuildHelp(SceneObject& root) {
    Place(&root, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 600});
    auto* item = root.AddComponent<UIExplorerItemHelp>();
    item->Bkg = root.AddComponent<Image>();
    SceneObject* text = CreateUiObject("TextContainer", &root);
    item->TextContainer = RectOf(text);
    item->TextContainer->StretchToParent(glm::vec2(10, 0), glm::vec2(-10, 0));
    SceneObject* md = CreateUiObject("MarkdownRenderer", text);
    Place(md, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    item->MarkdownRenderer = md->AddComponent<MarkdownText>();
    item->MarkdownRenderer->fontSize = kTextSize;
    item->VideoBox = CreateUiObject("VideoBox", &root);
    Place(item->VideoBox, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, UIExplorerItemHelp::VideoHeight});
    item->VideoBox->AddComponent<Image>()->color = {0, 0, 0, 1};
    // The whole box is the button. The video canvas and the pause icon over it both ignore
    // raycasts, so a click on either one lands here.
    item->VideoBox->AddComponent<Engine::UI::Button>()->onClick.AddListener([item] { item->ClickVideo(); });
    SceneObject* canvas = CreateUiObject("VideoCanvas", item->VideoBox);
    RectOf(canvas)->StretchToParent();
    item->VideoCanvas = canvas->AddComponent<Engine::UI::RawImage>();
    item->VideoCanvas->raycastTarget = false;
    item->VideoFitter = canvas->AddComponent<Engine::UI::AspectRatioFitter>();
    // The picture keeps its proportions inside the box, and the box's black image shows in the
    // bars left beside or above it.
    item->VideoFitter->aspectMode = Engine::UI::AspectRatioFitter::Mode::FitInParent;
    item->VideoPlayer = item->VideoBox->AddComponent<UITutorialVideo>();
    item->VideoPlayer->Target = item->VideoCanvas;
    Image* paused = IconAt(item->VideoBox, "VideoPaused", "SVG/pause", 64);
    item->VideoPaused = paused->Owner();
}

} // namespace

// The item paths must match what ItemTemplate in UIExplorer.cpp puts together: the common prefix,
// the page kind's name, and for projects "List" or "Grid". A new page kind needs an entry here as
// well as a name there.
void RegisterExplorerTemplates() {
    Engine::Templates::Register(UIExplorer::Template, BuildExplorer);
    Engine::Templates::Register("Prefab/UI/Explorer/Navigation", BuildNavigation);
    // Project rows and tiles belong to the project library; until it exists they are plain rows.
    Engine::Templates::Register("Prefab/UI/Explorer/ProjectList", BuildNavigation);
    Engine::Templates::Register("Prefab/UI/Explorer/ProjectGrid", BuildNavigation);
    Engine::Templates::Register("Prefab/UI/Explorer/Font", BuildFont);
    Engine::Templates::Register("Prefab/UI/Explorer/Preset", BuildPreset);
    // Tile returns the item it made, and the lambda drops it, since a builder is called with just
    // the root.
    Engine::Templates::Register("Prefab/UI/Explorer/Effect", [](SceneObject& r) { Tile<UIExplorerItemEffect>(r); });
    Engine::Templates::Register("Prefab/UI/Explorer/Fill", [](SceneObject& r) { Tile<UIExplorerItemFill>(r); });
    Engine::Templates::Register("Prefab/UI/Explorer/Lut", [](SceneObject& r) { Tile<UIExplorerItemLut>(r); });
    Engine::Templates::Register("Prefab/UI/Explorer/Model", BuildModel);
    Engine::Templates::Register("Prefab/UI/Explorer/Help", BuildHelp);
}

} // namespace Quorvel::UI
