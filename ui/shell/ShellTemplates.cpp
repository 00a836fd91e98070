/*
 * Builds the shell's overlay and menu objects in code and registers each builder under a template
 * key. A builder receives an empty root, adds named children through the small helpers below, and
 * in most cases attaches the controlling component once those children exist. The child names
 * matter as much as the layout, since parts are looked up by name, as Btn does with "Label".
 * Positions and sizes are starting values in canvas units.
 */
#include "ui/shell/ShellTemplates.h"

#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiFind.h"
#include "ui/shell/FLRotate.h"
#include "ui/shell/UICursor.h"
#include "ui/shell/UIDlg.h"
#include "ui/shell/UIFrame.h"
#include "ui/shell/UIInfo.h"
#include "ui/shell/UILoading.h"
#include "ui/shell/UIOverlayMenu.h"
#include "ui/shell/UIPopMenu.h"
#include "ui/shell/UIPopMenuItem.h"
#include "ui/shell/UIPopup.h"
#include "ui/shell/UITag.h"

namespace Quorvel::UI {
namespace {

using Engine::SceneObject;
using Engine::UiControls;

// Text sizes of the shell, in canvas units.
constexpr float kTitleSize = 22, kTextSize = 17, kButtonSize = 18, kRowSize = 18;

// On an axis where both anchors are equal, size is the real size; where they differ, it is added
// to the span between them. Anchors {0, 0.5} and {1, 0.5} with size {-80, 40} in a parent 800 wide
// give a rectangle 720 by 40.
Engine::RectTransform* Place(SceneObject* o, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 pos,
                             glm::vec2 size) {
    Engine::RectTransform* r = Engine::RectOf(o);
    r->SetAnchors(anchorMin, anchorMax);
    r->SetPivot(pivot);
    r->SetAnchoredPosition(pos);
    r->SetSizeDelta(size);
    return r;
}

// Makes each caller decide whether the image takes hits, instead of leaving it to the factory's
// default.
Engine::Image* Img(SceneObject* parent, const std::string& name, glm::vec4 color, bool raycast) {
    Engine::Image* img = UiControls::CreateImage(parent, name, color);
    img->raycastTarget = raycast;
    return img;
}

// Icons never take hits, so a tap on one is left to what lies behind it. Only the size is set;
// callers that need another position follow up with Place.
Engine::Image* Icon(SceneObject* parent, const std::string& name, const std::string& svg, float size) {
    Engine::Image* img = Img(parent, name, glm::vec4(1.0f), false);
    img->SetIcon(svg);
    Engine::RectOf(img->Owner())->SetSizeDelta({size, size});
    return img;
}

// The label starts empty, and wrapping stays as the factory sets it; callers with a one-line text
// switch it off.
Engine::Label* Text(SceneObject* parent, const std::string& name, float size, Engine::HAlign align, bool bold = false) {
    Engine::Label* l = UiControls::CreateLabel(parent, name, "", size);
    l->alignment = align;
    l->bold = bold;
    return l;
}

Engine::Button* Btn(SceneObject* parent, const std::string& name) {
    Engine::Button* b = UiControls::CreateButton(parent, name, "");
    // Relies on CreateButton naming its caption child "Label"; the result is used without a null
    // check.
    Engine::FindComponent<Engine::Label>(b->Owner(), "Label")->fontSize = kButtonSize;
    return b;
}

void Stretch(SceneObject* o) { Engine::RectOf(o)->StretchToParent(); }

void BuildDlg(SceneObject& root) {
    Stretch(&root);
    root.AddComponent<Engine::Image>()->color = {0, 0, 0, 0.55f}; // modal: takes every hit behind
    // The panel takes hits itself, so a tap on it does not fall through to the dimmed backdrop.
    SceneObject* panel = Img(&root, "Panel", glm::vec4(1.0f), true)->Owner();
    Place(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {560, 300});
    Icon(panel, "WarnIcon", "SVG/warning", 44);
    Text(panel, "Title", kTitleSize, Engine::HAlign::Center, true)->wrap = false;
    Text(panel, "Info", kTextSize, Engine::HAlign::Center);
    Btn(panel, "BtnNo");
    Btn(panel, "BtnOK");
    root.AddComponent<UIDlg>();
}

// The root gets no size here. The text keeps 24 free at each side and 14 above and below, so a
// root of 300 by 60 leaves it 252 by 32.
void BuildInfo(SceneObject& root) {
    Engine::Image* bg = root.AddComponent<Engine::Image>();
    bg->raycastTarget = false;
    Engine::Label* t = Text(&root, "Text", kTextSize, Engine::HAlign::Center);
    Engine::RectOf(t->Owner())->StretchToParent({24, 14}, {-24, -14});
    root.AddComponent<UIInfo>();
}

void BuildLoading(SceneObject& root) {
    Stretch(&root);
    // Fully transparent, yet still a target for hits.
    root.AddComponent<Engine::Image>()->color = {0, 0, 0, 0}; // blocks input while shown
    Engine::Image* circle = Icon(&root, "LoadingCircle", "SVG/loading", 64);
    circle->Owner()->AddComponent<FLRotate>();
    Engine::Image* bar = Img(&root, "LoadingBar", {1, 1, 1, 0.25f}, false);
    // The bar spans 3 above to 3 below the centre line. The title below covers 10 to 50 above it
    // and the progress text 5 to 35 below it, so the three do not overlap; a change to one height
    // or offset has to keep these gaps.
    Place(bar->Owner(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {320, 6});
    Engine::Image* fill = Img(bar->Owner(), "Fill", {1, 1, 1, 0.9f}, false);
    Stretch(fill->Owner());
    fill->fillAmount = 0.35f;
    Engine::Label* title = Text(&root, "Title", kTitleSize, Engine::HAlign::Center, true);
    Place(title->Owner(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 30}, {-80, 40});
    title->color = glm::vec4(1.0f);
    Engine::Label* progress = Text(&root, "Progress", kTextSize, Engine::HAlign::Center);
    Place(progress->Owner(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -20}, {-80, 30});
    progress->color = glm::vec4(1.0f);
    Engine::Button* close = UiControls::CreateButton(&root, "CloseBtn", "", "SVG/close");
    // Anchor and pivot are both the top right corner, so the offset of -16 leaves 16 free to each
    // edge.
    Place(close->Owner(), {1, 1}, {1, 1}, {1, 1}, {-16, -16}, {44, 44});
    // The clear background leaves only the 28 unit icon visible inside a button of 44.
    close->Owner()->GetComponent<Engine::Image>()->color = {0, 0, 0, 0};
    // Depends on CreateButton adding a child named "Icon" when it is given an icon.
    Engine::RectOf(close->Owner()->FindChild("Icon"))->SetSizeDelta({28, 28});
    root.AddComponent<UILoading>();
}

// Also called directly by BuildPopMenu, on a child object instead of a template root.
void BuildFrame(SceneObject& root) {
    Engine::Image* img = root.AddComponent<Engine::Image>();
    img->raycastTarget = false;
    root.AddComponent<UIFrame>()->Image = img;
}

void BuildPopMenuItem(SceneObject& root) {
    Engine::Image* bg = root.AddComponent<Engine::Image>();
    bg->color = {1, 1, 1, 0}; // the row takes hits; the menu's background shows through
    root.AddComponent<Engine::Button>();
    Engine::Image* icon = Icon(&root, "Icon", "", 26);
    Place(icon->Owner(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {18, 0}, {26, 26});
    Engine::Label* text = Text(&root, "Text", kRowSize, Engine::HAlign::Left);
    text->wrap = false;
    // The insets clear the icons on both sides: the left icon ends at 44 and the text starts at
    // 58, while the expand mark takes up the last 36 and the text stops 44 short of the edge.
    Engine::RectOf(text->Owner())->StretchToParent({58, 0}, {-44, 0});
    Engine::Image* expand = Icon(&root, "Expand", "SVG/expand", 20);
    Place(expand->Owner(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-16, 0}, {20, 20});
    Engine::Image* line = Img(&root, "Line", {1, 1, 1, 0.12f}, false);
    // 24 less than the row's width and centred, so the line is inset by 12 at each end.
    Place(line->Owner(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {-24, 1});
    root.AddComponent<UIPopMenuItem>();
}

void BuildPopMenu(SceneObject& root) {
    // The root is a point without size, anchored to its parent's bottom left corner; the blocker
    // and the menu are placed relative to it.
    Place(&root, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // A tap anywhere outside the rows closes the menu.
    Engine::Image* blocker = Img(&root, "Blocker", {0, 0, 0, 0}, true);
    // Centred on the root point, it reaches 8000 units each way, so it still covers the screen
    // when the root is moved about within it. It is the first child, ahead of the menu, whose rows
    // need their own hits.
    Place(blocker->Owner(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {16000, 16000});
    SceneObject* frame = Engine::CreateUiObject("HighlightFrame", &root);
    BuildFrame(*frame);
    frame->GetComponent<UIFrame>()->FrameColor = UIFrame::EColor::Custom;
    Img(&root, "Line", glm::vec4(1.0f), false);
    Icon(&root, "CenterIcon", "", 32);
    Engine::Image* menu = Img(&root, "Menu", glm::vec4(1.0f), true);
    // The pivot is the top left corner, so the menu starts 60 below the root point and a larger
    // size extends it right and down.
    Place(menu->Owner(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, -60}, {UIPopMenu::MenuWidth, 100});
    SceneObject* group = Engine::CreateUiObject("Group", menu->Owner());
    Stretch(group);
    auto* vertical = group->AddComponent<Engine::VerticalLayoutGroup>();
    // The rows share the height of the menu, so the menu has to be resized to suit the number of
    // rows.
    vertical->childControlHeight = vertical->childForceExpandHeight = true;
    vertical->childControlWidth = vertical->childForceExpandWidth = true;
    // Covers the same area as Group, so the two would overlap if both were shown.
    SceneObject* adjust = Engine::CreateUiObject("AdjustGroup", menu->Owner());
    Stretch(adjust);
    Engine::Label* title = Text(adjust, "AdjustTitle", kRowSize, Engine::HAlign::Left, true);
    Place(title->Owner(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -8}, {-32, 36});
    Engine::Slider* slider = UiControls::CreateSlider(adjust, "Slider", 0, 2);
    Place(slider->Owner(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-32, 24});
    Engine::InputField* duration = UiControls::CreateInputField(adjust, "Duration");
    Place(duration->Owner(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-32, 36});
    duration->contentType = Engine::InputField::ContentType::DecimalNumber;
    Engine::Button* apply = Btn(adjust, "Apply");
    Place(apply->Owner(), {1, 0}, {1, 0}, {1, 0}, {-16, 10}, {110, 38});
    // The caption is looked up once, when the object is built.
    Engine::FindComponent<Engine::Label>(apply->Owner(), "Label")->SetText(Extension::LocString("_apply"));
    root.AddComponent<UIPopMenu>();
}

void BuildOverlayMenu(SceneObject& root) {
    Stretch(&root);
    Engine::Image* sheet = Img(&root, "Sheet", glm::vec4(1.0f), true);
    // Anchored and pivoted at the bottom edge, so a greater height extends the sheet upwards.
    Place(sheet->Owner(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 100});
    SceneObject* group = Engine::CreateUiObject("Group", sheet->Owner());
    Stretch(group);
    auto* vertical = group->AddComponent<Engine::VerticalLayoutGroup>();
    vertical->childControlHeight = vertical->childForceExpandHeight = true;
    root.AddComponent<UIOverlayMenu>();
}

// Holds two separate parts under one root: a modal dialog whose backdrop takes hits over the full
// area, and a toast whose background lets them pass.
void BuildPopup(SceneObject& root) {
    Stretch(&root);
    SceneObject* dlg = Img(&root, "Dlg", {0, 0, 0, 0.55f}, true)->Owner();
    Stretch(dlg);
    SceneObject* bkg = Img(dlg, "Bkg", {0.16f, 0.17f, 0.2f, 1}, true)->Owner();
    Place(bkg, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {520, 260});
    Engine::Label* title = Text(bkg, "Title", kTitleSize, Engine::HAlign::Center, true);
    Place(title->Owner(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {-48, 34});
    Engine::Label* info = Text(bkg, "Info", kTextSize, Engine::HAlign::Center);
    // Fits between title and buttons: in the 260 high box it covers 83 to 193 from the bottom,
    // with the buttons at 24 to 76 and the title at 202 to 236. A change to any of these needs the
    // others checked.
    Place(info->Owner(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 8}, {-48, -150});
    Engine::Button* cancel = Btn(bkg, "Cancel");
    // Each button spans half of the box less 36: 260 becomes 224, which leaves 18 at each side and
    // 36 between the two.
    Place(cancel->Owner(), {0, 0}, {0.5f, 0}, {0.5f, 0}, {0, 24}, {-36, 52});
    Engine::Button* confirm = Btn(bkg, "Confirm");
    Place(confirm->Owner(), {0.5f, 0}, {1, 0}, {0.5f, 0}, {0, 24}, {-36, 52});
    confirm->Owner()->GetComponent<Engine::Image>()->color = {0.2f, 0.56f, 1.0f, 1};
    SceneObject* toast = Img(&root, "Toast", {0.05f, 0.05f, 0.06f, 0.92f}, false)->Owner();
    Place(toast, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 80}, {460, 56});
    Stretch(Text(toast, "Info", kTextSize, Engine::HAlign::Center)->Owner());
    root.AddComponent<UIPopup>();
}

void BuildTag(SceneObject& root) {
    Place(&root, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {90, 40});
    Engine::Image* bkg = Img(&root, "Bkg", {0, 0, 0, 0}, true);
    // Follows the tag's height but has its own width of 90, so widening the root alone does not
    // widen it.
    Place(bkg->Owner(), {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {90, 0});
    Engine::Label* t = Text(&root, "Text", kTextSize, Engine::HAlign::Center);
    t->wrap = false;
    Stretch(t->Owner());
    root.AddComponent<UITag>();
}

void BuildTagBar(SceneObject& root) {
    Place(&root, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 48});
    root.AddComponent<Engine::Image>()->color = {0, 0, 0, 0};
    SceneObject* viewport = Engine::CreateUiObject("Viewport", &root);
    Stretch(viewport);
    viewport->AddComponent<Engine::RectMask2D>();
    SceneObject* content = Engine::CreateUiObject("Content", viewport);
    // Starts with no width and is pinned to the left; the fitter below sets its width from the
    // tags, so it extends to the right and the viewport clips the rest.
    Place(content, {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    auto* row = content->AddComponent<Engine::HorizontalLayoutGroup>();
    // Tags keep their own widths and only their height is set by the row. Three tags of 90 with a
    // spacing of 4 make the content 278 wide.
    row->childControlWidth = row->childForceExpandWidth = false;
    row->childControlHeight = true;
    row->spacing = 4;
    content->AddComponent<Engine::ContentSizeFitter>()->horizontalFit = Engine::ContentSizeFitter::FitMode::PreferredSize;
    auto* scroll = root.AddComponent<Engine::ScrollRect>();
    scroll->content = Engine::RectOf(content);
    scroll->viewport = Engine::RectOf(viewport);
    scroll->vertical = false;
    auto* bar = root.AddComponent<UITagContainer>();
    // These references are handed over directly, not found by name.
    bar->Group = row;
    bar->ScrollRect = scroll;
    bar->ItemPrefab = "Tag";
}

void BuildCursor(SceneObject& root) {
    // Anchored to the bottom left corner with a centred pivot, so its anchored position is the
    // cursor's centre measured from that corner.
    Place(&root, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {48, 48});
    Icon(&root, "Circle", "SVG/circle", 48);
    Icon(&root, "Finger", "SVG/finger", 32);
    root.AddComponent<UICursor>();
}

} // namespace

// Passes the builder functions themselves, so nothing is built here. Each key must match the
// string used to request the template; the menu, its item, the popup and the tag share theirs
// through a Template constant, while the literal keys have to be kept equal by hand.
void RegisterShellTemplates() {
    Engine::Templates::Register("Prefab/UI/Overlay/Dlg", BuildDlg);
    Engine::Templates::Register("Prefab/UI/Overlay/Info", BuildInfo);
    Engine::Templates::Register("Prefab/UI/Overlay/Loading", BuildLoading);
    Engine::Templates::Register("Prefab/UI/Overlay/OverlayMenu", BuildOverlayMenu);
    Engine::Templates::Register("Prefab/UI/Overlay/Cursor", BuildCursor);
    Engine::Templates::Register("Prefab/UI/Frame", BuildFrame);
    Engine::Templates::Register(UIPopMenu::Template, BuildPopMenu);
    Engine::Templates::Register(UIPopMenuItem::Template, BuildPopMenuItem);
    Engine::Templates::Register(UIPopup::Template, BuildPopup);
    Engine::Templates::Register(UITag::Template, BuildTag);
    Engine::Templates::Register("Prefab/UI/TagBar", BuildTagBar);
}

} // namespace Quorvel::UI
