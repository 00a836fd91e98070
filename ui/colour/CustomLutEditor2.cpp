/*
 * Browses colour tables as a horizontal strip of tiles grouped by tags, applies the chosen one to
 * the prop, and imports or deletes files. Activate finds the tag of the prop's current file and
 * selects it, OnSelectTag puts up the loading shade, and fill rebuilds the tiles a few frames
 * later. lastTag_ and itemList_ hold the current tag and its tiles; selection lives in the tiles
 * themselves, and the delete button is derived from both by RefreshDeleteBtn.
 */
#include "ui/colour/CustomLutEditor2.h"

#include "engine/gpu/GfxContext.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiPool.h"
#include "media/QVUI.h"
#include "props/colour/CustomLutBrowser.h"
#include "props/colour/DataCustomLut.h"
#include "render/RenderManager.h"
#include "ui/colour/ColourPanelCalls.h"
#include "ui/colour/ColourPanelParts.h"
#include "ui/colour/CustomLutItem.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/UITag.h"

#include <filesystem>

namespace Quorvel::UI {

using namespace ShellWidgets;
using Engine::UI::Image;
using Engine::UI::Label;
using Engine::UI::RectOf;
using Browser = Colour::CustomLutBrowser;

namespace {
constexpr float kButton = 44;

void Build(Engine::SceneObject& root) {
    ColourPanelParts::PanelRoot(root, CustomLutEditor2::kHeight);
    auto* e = root.AddComponent<CustomLutEditor2>();
    // When the pool gives no bar, TagContainer stays null and Activate selects the tag directly
    // instead.
    if (Engine::SceneObject* bar = Engine::UI::UiPool::Get("Prefab/UI/TagBar", &root)) {
        bar->SetName("Tags");
        Place(bar, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, CustomLutEditor2::kTagBar});
        e->TagContainer = bar->GetComponent<UITagContainer>();
    }
    Engine::UI::ScrollRect* scroll = Engine::UI::UiControls::CreateScrollView(&root, "Tiles", false);
    // Leaves 52 units at the bottom for the delete button and the tag bar's height plus 8 at the
    // top.
    RectOf(scroll->Owner())->StretchToParent({12, kButton + 8}, {-12, -CustomLutEditor2::kTagBar - 8});
    scroll->vertical = false;
    scroll->horizontal = true;
    if (auto* back = scroll->Owner()->GetComponent<Image>()) back->color = glm::vec4(0.0f);
    e->Group = scroll->content->Owner();
    // Fixed to the left edge at full height with no width of its own; the size fitter below gives
    // it the width of its tiles, which is what makes the strip scroll.
    Place(e->Group, {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    auto* group = e->Group->AddComponent<Engine::UI::HorizontalLayoutGroup>();
    group->spacing = 10;
    group->childControlWidth = group->childForceExpandWidth = false;
    group->childControlHeight = group->childForceExpandHeight = false;
    e->Group->AddComponent<Engine::UI::ContentSizeFitter>()->horizontalFit =
        Engine::UI::ContentSizeFitter::FitMode::PreferredSize;
    e->DeleteBtn = IconAt(&root, "DeleteBtn", "SVG/delete", {1, 0}, {-kButton / 2 - 8, kButton / 2 + 4}, 28,
                          [e] { e->OnDelete(); });
    e->DeleteBtn->SetActive(false);
    e->Loading = Child(&root, "Loading");
    // Stops below the tag bar, so the tags stay uncovered while the tiles load.
    RectOf(e->Loading)->StretchToParent({0, 0}, {0, -CustomLutEditor2::kTagBar});
    RectOf(Img(e->Loading, "Shade", {0, 0, 0, 0.5f}, true)->Owner())->StretchToParent();
    Label* wait = Caption(e->Loading, "Text", kText, Engine::UI::HAlign::Center);
    wait->SetText("…");
    RectOf(wait->Owner())->StretchToParent();
    e->Loading->SetActive(false);
}
} // namespace

void CustomLutEditor2::RegisterTemplate() { Engine::Templates::Register(kTemplate, Build); }

// Null when there is no data or it is of another type, so callers test the result before using it.
Data::DataCustomLut* CustomLutEditor2::Lut() const { return dynamic_cast<Data::DataCustomLut*>(data_.get()); }

void CustomLutEditor2::Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) {
    UIpropEditor::Activate(prop, std::move(data));
    GetHeight();
    std::error_code ec;
    // The overload with an error code does not throw on a file system error, and a folder that
    // already exists is not an error. A failure is ignored and the panel still opens.
    std::filesystem::create_directories(Browser::CustomDir(), ec);
    const std::string tab = Browser::TabFor(Lut() ? Lut()->CubeFileName : std::string());
    Owner()->SetActive(true);
    // Choosing the tab in the bar shows its tiles.
    ColourPanelCalls::Later(
        this,
        [this, tab] {
            // Runs after Activate has returned, so the tab is captured by value.
            if (TagContainer)
                TagContainer->Activate(
                    Browser::Tabs(), [this](const std::string& t) { OnSelectTag(t); }, tab, true);
            else OnSelectTag(tab);
        },
        2);
}

void CustomLutEditor2::OnSelectTag(const std::string& tag) {
    lastTag_ = tag;
    std::error_code ec;
    std::filesystem::create_directories(Browser::CustomDir(), ec);
    if (Loading) Loading->SetActive(true);
    ColourPanelCalls::Later(
        this,
        [this, tag] {
            // fill builds every tile in one go. Waiting a few frames lets the shade switched on
            // above be drawn first; it comes off once the tiles exist.
            fill(tag);
            if (Loading) Loading->SetActive(false);
            RefreshDeleteBtn();
        },
        4);
}

void CustomLutEditor2::fill(const std::string& tag) {
    // The old tiles must go first: itemList_ then gains one entry per tile in the same order, so
    // the index from SelectedIndex fits both lists.
    DestroyChildren();
    const std::vector<Browser::Tile> tiles = Browser::Tiles(tag);
    // The previews are recorded in one batch.
    const bool gpu = Engine::GfxContext::Current() != nullptr;
    if (gpu) Renderer::RenderManager::BeginRender();
    for (const Browser::Tile& tile : tiles) {
        Engine::SceneObject* o = Engine::UI::CreateUiObject("Tile", Group);
        CustomLutItem::Build(*o);
        auto* item = o->GetComponent<CustomLutItem>();
        item->Activate(this, tile);
        itemList_.push_back(item);
    }
    // Uses the flag taken before the loop, so that each BeginRender has its EndRender.
    if (gpu) Renderer::RenderManager::EndRender();
    const int selected = Browser::SelectedIndex(tiles, Lut() ? Lut()->CubeFileName : std::string());
    // This goes through the full Select, so opening a tag that contains the prop's current file
    // also applies that file to the prop again. A negative index means no tile matches, and the
    // prop is left alone.
    if (selected >= 0) Select(itemList_[static_cast<size_t>(selected)]);
    else
        for (CustomLutItem* item : itemList_) item->Select(false);
}

// Clears every tile before marking one, which keeps at most one selected. Null only clears the
// marks and leaves the prop unchanged.
void CustomLutEditor2::Select(CustomLutItem* tile) {
    for (CustomLutItem* item : itemList_) item->Select(false);
    if (!tile) return;
    tile->Select(true);
    ColourPanelCalls::RefreshTool();
    if (Data::DataCustomLut* lut = Lut()) Browser::Select(*lut, tile->Tile);
    RefreshDeleteBtn();
}

void CustomLutEditor2::Import() {
    Engine::Handle<CustomLutEditor2> self(this);
    // The callback holds the data itself, which keeps it alive until the picker answers and ties
    // the import to the prop that asked, even if this panel shows another one by then. An empty
    // path list imports nothing but still shows the panels again.
    std::shared_ptr<Data::NData> data = data_;
    Native::QVUI::PickCubeFile([self, data](std::vector<std::string> paths) {
        auto* lut = dynamic_cast<Data::DataCustomLut*>(data.get());
        if (lut && !paths.empty()) Browser::Import(*lut, paths);
        // Showing the panels again opens the browser on the stored file.
        ColourPanelCalls::ResetUI();
    });
}

void CustomLutEditor2::OnDelete() {
    if (lastTag_ != Browser::kCustom) return;
    for (size_t i = 0; i < itemList_.size(); ++i) {
        CustomLutItem* item = itemList_[i];
        if (!item->IsSelected()) continue;
        // Reads the tile from the item, so it has to come before the item is destroyed.
        Browser::Delete(item->Tile); // a file that cannot go stays listed next time, nothing more
        Engine::SceneObject::Destroy(item->Owner());
        // The pointer must leave the list as well, because Select below goes through every entry.
        // The erase also shifts the later indices, so the loop ends after this one.
        itemList_.erase(itemList_.begin() + static_cast<std::ptrdiff_t>(i));
        // Also applies the first remaining table to the prop. When the last tile is deleted,
        // nothing is selected and the prop is not touched here.
        if (!itemList_.empty()) Select(itemList_.front());
        break;
    }
    RefreshDeleteBtn();
}

// Shown only under the custom tag with a tile selected, the same conditions OnDelete needs. It
// must be called again after any change to the tag, the list or the selection.
void CustomLutEditor2::RefreshDeleteBtn() {
    bool shown = false;
    if (lastTag_ == Browser::kCustom)
        for (CustomLutItem* item : itemList_) shown = shown || item->IsSelected();
    if (DeleteBtn) DeleteBtn->SetActive(shown);
}

// Entries already destroyed elsewhere are skipped, and clearing the list drops the pointers to the
// rest.
void CustomLutEditor2::DestroyChildren() {
    for (CustomLutItem* item : itemList_)
        if (item && !item->IsDestroyed()) Engine::SceneObject::Destroy(item->Owner());
    itemList_.clear();
}

} // namespace Quorvel::UI
