/*
 * Registers two builders that assemble a project tile from code, one as a square for the grid and
 * one as a wide row for the list. Each sizes the root, lets Common create the shared parts and
 * store them in the tile's UIExplorerItemProject, then places those parts for its own layout. Only
 * the list builder adds the labels for modification time and project size.
 */
#include "ui/home/HomeTemplates.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiControls.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/home/UIExplorerItemProject.h"
#include "ui/kit/ShellWidgets.h"

namespace Quorvel::UI {

namespace {

using Engine::SceneObject;
using namespace Engine::UI;

// Side of a grid tile, height of a list row and base text size. They are floats, so kRow * 16 / 9
// keeps its fraction.
constexpr float kCell = 190, kRow = 96, kText = 17;

// Anchors and pivot come first because position and size are relative to them. On an axis with
// equal anchors `size` is the extent itself; on a stretched axis it is added to the parent's, so
// -16 means 16 narrower than the parent.
void Place(SceneObject* o, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 pos, glm::vec2 size) {
    RectTransform* r = RectOf(o);
    r->SetAnchors(anchorMin, anchorMax);
    r->SetPivot(pivot);
    r->SetAnchoredPosition(pos);
    r->SetSizeDelta(size);
}

// An empty icon name gives a plain coloured panel.
Image* Mark(SceneObject* parent, const std::string& name, const std::string& icon, glm::vec4 color) {
    Image* img = ShellWidgets::Panel(parent, name, color, false);
    if (!icon.empty()) {
        img->SetIcon(icon);
        img->preserveAspect = true;
    }
    return img;
}

// The parts both tile kinds share; `pic` is where the thumbnail sits.
UIExplorerItemProject* Common(SceneObject& root, ExplorerData::EGroupLayout layout) {
    auto* item = root.AddComponent<UIExplorerItemProject>();
    item->Layout = layout;
    item->Bkg = root.AddComponent<Image>();
    item->Bkg->color = ShellColors::Bar();
    SceneObject* pic = CreateUiObject("Preview", &root);
    item->Preview = pic->AddComponent<RawImage>();
    item->Preview->raycastTarget = false;
    item->Preview->color = glm::vec4(0.25f, 0.25f, 0.28f, 1.0f);
    item->PreviewNote = ShellWidgets::Text(pic, "PreviewNote", "_thumbnail_unreadable", 14, HAlign::Center);
    item->PreviewNote->wrap = true;
    RectOf(item->PreviewNote->Owner())->StretchToParent(glm::vec2(4, 4), glm::vec2(-4, -4));
    item->PreviewNote->Owner()->SetActive(false);
    item->NameField = UiControls::CreateInputField(&root, "NameField", "");
    item->NameField->onEndEdit.AddListener([item](const std::string& t) { item->OnRename(t); });
    item->NameFieldBkg = item->NameField->Owner()->GetComponent<Image>();
    // Later siblings draw on top, so the translucent cover and frame tint the thumbnail and the
    // name, while the edit slot and the More button created after them stay clear.
    item->Cover = Mark(&root, "Cover", "", glm::vec4(0.27f, 0.52f, 0.95f, 0.25f));
    item->Frame = Mark(&root, "Frame", "", glm::vec4(1.0f, 1.0f, 1.0f, 0.15f));
    item->EditSlot = CreateUiObject("EditSlot", &root);
    // Top left corner, as the grid uses it; BuildList moves the slot afterwards.
    Place(item->EditSlot, {0, 1}, {0, 1}, {0, 1}, {8, -8}, {32, 32});
    Mark(item->EditSlot, "Slot", "", glm::vec4(0, 0, 0, 0.5f));
    item->Check = Mark(item->EditSlot, "Check", "SVG/check", ShellColors::Accent())->Owner();
    item->MoreIcon = ShellWidgets::IconButton(&root, "More", "SVG/more", 40, [item] { item->OnClickMore(); });
    Label* mini = ShellWidgets::Text(&root, "MINI", "MINI", 14, HAlign::Center);
    mini->bold = true;
    item->MINI = mini->Owner();
    // This assignment replaces the whole list, so further entries, such as the two labels in
    // BuildList, have to be appended after Common.
    item->Fronts = {ShellWidgets::IconOf(item->MoreIcon)};
    // The name stands on the tile's themed face like the other texts.
    if (item->NameField->textComponent) item->Fronts.push_back(item->NameField->textComponent);
    return item;
}

void BuildGrid(SceneObject& root) {
    Place(&root, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {kCell, kCell});
    auto* item = Common(root, ExplorerData::EGroupLayout::Grid);
    // Leaves 174 x 142 of the 190 square. The 40 at the bottom holds the name field, which spans 4
    // to 36.
    RectOf(item->Preview->Owner())->StretchToParent(glm::vec2(8, 40), glm::vec2(-8, -8));
    Place(item->NameField->Owner(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 4}, {-16, 32});
    Place(item->MoreIcon->Owner(), {1, 1}, {1, 1}, {1, 1}, {-4, -4}, {40, 40});
    Place(item->MINI, {0, 1}, {0, 1}, {0, 1}, {44, -12}, {48, 20});
}

void BuildList(SceneObject& root) {
    Place(&root, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kRow});
    // Gives a layout group the height of the row.
    root.AddComponent<LayoutElement>()->preferredHeight = kRow;
    auto* item = Common(root, ExplorerData::EGroupLayout::List);
    // 96 * 16 / 9 is about 170.7, so the thumbnail is about 146.7 x 80 and ends near x 194.7. The
    // texts start at textX, about 218.7, which leaves a gap of 24.
    Place(item->Preview->Owner(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {48, 0}, {kRow * 16 / 9 - 24, kRow - 16});
    const float textX = 48 + kRow * 16 / 9;
    // The width gives back textX and another 56, so the field stops 8 short of the More button,
    // which takes the last 48.
    Place(item->NameField->Owner(), {0, 1}, {1, 1}, {0, 1}, {textX, -8}, {-textX - 56, 34});
    item->LastModifedTime = ShellWidgets::Text(&root, "LastModifedTime", "", kText - 2);
    Place(item->LastModifedTime->Owner(), {0, 0}, {0, 0}, {0, 0}, {textX, 10}, {200, 24});
    item->ProjectSize = ShellWidgets::Text(&root, "ProjectSize", "", kText - 2);
    Place(item->ProjectSize->Owner(), {0, 0}, {0, 0}, {0, 0}, {textX + 210, 10}, {120, 24});
    item->Fronts.push_back(item->LastModifedTime);
    item->Fronts.push_back(item->ProjectSize);
    Place(item->MoreIcon->Owner(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-8, 0}, {40, 40});
    // Spans x 8 to 40, clear of the thumbnail that starts at 48.
    Place(item->EditSlot, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {8, 0}, {32, 32});
    Place(item->MINI, {1, 1}, {1, 1}, {1, 1}, {-56, -8}, {48, 20});
}

} // namespace

// Has to run before a tile is requested under these keys; HomeServices::Install calls it ahead of
// creating the home canvas.
void RegisterHomeTemplates() {
    Engine::Templates::Register("Prefab/UI/Explorer/ProjectList", BuildList);
    Engine::Templates::Register("Prefab/UI/Explorer/ProjectGrid", BuildGrid);
}

} // namespace Quorvel::UI
