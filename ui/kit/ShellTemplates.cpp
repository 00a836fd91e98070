/*
 * Builds the object trees of the shell's widgets in code and registers a builder for them under a
 * template path. A builder receives an empty root object, gives it a background and named
 * children, and adds the widget's component once those children exist. The child names are the
 * link to the widget classes: UIDlg, for example, looks up "Panel/BtnOK" and UICursor looks up
 * "Finger", so a rename here has to be made there as well. The builders share no state, and their
 * results depend only on the root passed in and the localised texts.
 */
#include "ui/kit/ShellTemplates.h"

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
#include "ui/kit/FLRotate.h"
#include "ui/kit/UICursor.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIFrame.h"
#include "ui/kit/UIInfo.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlayMenu.h"
#include "ui/kit/UIPopMenu.h"
#include "ui/kit/UIPopMenuItem.h"
#include "ui/kit/UIPopup.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/UITag.h"
#include "ui/explorer/ExplorerTemplates.h"

namespace Quorvel::UI {
namespace {

using Engine::SceneObject;
using Engine::UI::UiControls;
using ShellWidgets::Img;
using ShellWidgets::Place;

// Text sizes of the shell, in canvas units.
constexpr float kTitleSize = 22, kTextSize = 17, kButtonSize = 18, kRowSize = 18;

// The image takes no hits, so a press on an icon falls to the button or panel behind it. White
// leaves the tint for the widget to set.
Engine::UI::Image* Icon(SceneObject* parent, const std::string& name, const std::string& svg, float size) {
    Engine::UI::Image* img = Img(parent, name, glm::vec4(1.0f), false);
    img->SetIcon(svg);
    Engine::UI::RectOf(img->Owner())->SetSizeDelta({size, size});
    return img;
}

// Made with empty text, which the widget fills in later. Wrapping stays as CreateLabel leaves it,
// so one-line labels turn it off themselves.
Engine::UI::Label* Text(SceneObject* parent, const std::string& name, float size, Engine::UI::HAlign align,
                        bool bold = false) {
    Engine::UI::Label* l = UiControls::CreateLabel(parent, name, "", size);
    l->alignment = align;
    l->bold = bold;
    return l;
}

// Relies on CreateButton naming its text child "Label", the same name UIDlg uses in
// "Panel/BtnOK/Label".
Engine::UI::Button* Btn(SceneObject* parent, const std::string& name) {
    Engine::UI::Button* b = UiControls::CreateButton(parent, name, "");
    Engine::UI::FindComponent<Engine::UI::Label>(b->Owner(), "Label")->fontSize = kButtonSize;
    return b;
}

void Stretch(SceneObject* o) { Engine::UI::RectOf(o)->StretchToParent(); }

// The children get no positions here, because UIDlg::layoutPanel anchors and stacks them whenever
// the dialog is laid out. Of the panel's size, the width of 560 lasts, while the height of 300 is
// replaced by one computed from the text.
void BuildDlg(SceneObject& root) {
    Stretch(&root);
    root.AddComponent<Engine::UI::Image>()->color = {0, 0, 0, 0.55f}; // modal: takes every hit behind
    SceneObject* panel = Img(&root, "Panel", glm::vec4(1.0f), true)->Owner();
    Place(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {560, 300});
    Icon(panel, "WarnIcon", "SVG/warning", 44);
    Text(panel, "Title", kTitleSize, Engine::UI::HAlign::Center, true)->wrap = false;
    Text(panel, "Info", kTextSize, Engine::UI::HAlign::Center);
    Btn(panel, "BtnNo");
    Btn(panel, "BtnOK");
    root.AddComponent<UIDlg>();
}

void BuildInfo(SceneObject& root) {
    Engine::UI::Image* bg = root.AddComponent<Engine::UI::Image>();
    // The message's background lets presses through to what it covers.
    bg->raycastTarget = false;
    Engine::UI::Label* t = Text(&root, "Text", kTextSize, Engine::UI::HAlign::Center);
    // The offsets are for the lower left and upper right corners, so this leaves a margin of 24 at
    // the sides and 14 above and below.
    Engine::UI::RectOf(t->Owner())->StretchToParent({24, 14}, {-24, -14});
    root.AddComponent<UIInfo>();
}

void BuildLoading(SceneObject& root) {
    Stretch(&root);
    root.AddComponent<Engine::UI::Image>()->color = {0, 0, 0, 0}; // blocks input while shown
    Engine::UI::Image* circle = Icon(&root, "LoadingCircle", "SVG/loading", 64);
    circle->Owner()->AddComponent<FLRotate>();
    Engine::UI::Image* bar = Img(&root, "LoadingBar", {1, 1, 1, 0.25f}, false);
    Place(bar->Owner(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {320, 6});
    Engine::UI::Image* fill = Img(bar->Owner(), "Fill", {1, 1, 1, 0.9f}, false);
    Stretch(fill->Owner());
    fill->fillAmount = 0.35f;
    Engine::UI::Label* title = Text(&root, "Title", kTitleSize, Engine::UI::HAlign::Center, true);
    // The anchors span the root's width, so -80 means 40 free at either side. Measured from the
    // middle, the title covers 10 to 50, the bar -3 to 3 and the progress text -35 to -5, which
    // keeps the three apart.
    Place(title->Owner(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 30}, {-80, 40});
    title->color = glm::vec4(1.0f);
    Engine::UI::Label* progress = Text(&root, "Progress", kTextSize, Engine::UI::HAlign::Center);
    Place(progress->Owner(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -20}, {-80, 30});
    progress->color = glm::vec4(1.0f);
    Engine::UI::Button* close = UiControls::CreateButton(&root, "CloseBtn", "", "SVG/close");
    Place(close->Owner(), {1, 1}, {1, 1}, {1, 1}, {-16, -16}, {44, 44});
    // The button's face is transparent, so the icon shows alone while the pressed area stays 44
    // square.
    close->Owner()->GetComponent<Engine::UI::Image>()->color = {0, 0, 0, 0};
    Engine::UI::RectOf(close->Owner()->FindChild("Icon"))->SetSizeDelta({28, 28});
    root.AddComponent<UILoading>();
}

// Serves both as a registered template and as a helper that BuildPopMenu calls on a child of its
// own. The image takes no hits, so the framed object can still be pressed.
void BuildFrame(SceneObject& root) {
    Engine::UI::Image* img = root.AddComponent<Engine::UI::Image>();
    img->raycastTarget = false;
    root.AddComponent<UIFrame>()->Image = img;
}

void BuildPopMenuItem(SceneObject& root) {
    Engine::UI::Image* bg = root.AddComponent<Engine::UI::Image>();
    bg->color = {1, 1, 1, 0}; // the row takes hits; the menu's background shows through
    root.AddComponent<Engine::UI::Button>();
    Engine::UI::Image* icon = Icon(&root, "Icon", "", 26);
    Place(icon->Owner(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {18, 0}, {26, 26});
    Engine::UI::Label* text = Text(&root, "Text", kRowSize, Engine::UI::HAlign::Left);
    text->wrap = false;
    // The label fills the row between the two margins that UIPopMenuItem publishes. They have to
    // leave room for the icon, which covers 18 to 44 from the left, and the arrow, which covers 16
    // to 36 from the right.
    Engine::UI::RectOf(text->Owner())->StretchToParent({UIPopMenuItem::TextLeft, 0}, {-UIPopMenuItem::TextRight, 0});
    Engine::UI::Image* expand = Icon(&root, "Expand", "SVG/expand", 20);
    Place(expand->Owner(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-16, 0}, {20, 20});
    Engine::UI::Image* line = Img(&root, "Line", {1, 1, 1, 0.12f}, false);
    // A line one unit high along the row's bottom edge, ending 12 short of either side.
    Place(line->Owner(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {-24, 1});
    root.AddComponent<UIPopMenuItem>();
}

void BuildPopMenu(SceneObject& root) {
    // The root is a point without size, and the parts are placed around it, so moving the root
    // moves the whole menu.
    Place(&root, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // A tap anywhere outside the rows closes the menu.
    Engine::UI::Image* blocker = Img(&root, "Blocker", {0, 0, 0, 0}, true);
    // Centred on the root and reaching 8000 units each way, it covers the screen wherever the menu
    // is opened. It is made before the menu, which lies above it as a later sibling.
    Place(blocker->Owner(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {16000, 16000});
    SceneObject* frame = Engine::UI::CreateUiObject("HighlightFrame", &root);
    BuildFrame(*frame);
    frame->GetComponent<UIFrame>()->FrameColor = UIFrame::EColor::Custom;
    Img(&root, "Line", glm::vec4(1.0f), false);
    Icon(&root, "CenterIcon", "", 32);
    Engine::UI::Image* menu = Img(&root, "Menu", glm::vec4(1.0f), true);
    // The pivot is the top left corner, 60 below the root, so a change of height extends the menu
    // downwards.
    Place(menu->Owner(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, -60}, {UIPopMenu::MenuWidth, 100});
    SceneObject* group = Engine::UI::CreateUiObject("Group", menu->Owner());
    Stretch(group);
    auto* vertical = group->AddComponent<Engine::UI::VerticalLayoutGroup>();
    // The group sets the size of the rows, which share out the menu's height and take its full
    // width.
    vertical->childControlHeight = vertical->childForceExpandHeight = true;
    vertical->childControlWidth = vertical->childForceExpandWidth = true;
    // Lies over the same area as "Group", as both are stretched over the menu.
    SceneObject* adjust = Engine::UI::CreateUiObject("AdjustGroup", menu->Owner());
    Stretch(adjust);
    Engine::UI::Label* title = Text(adjust, "AdjustTitle", kRowSize, Engine::UI::HAlign::Left, true);
    Place(title->Owner(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -8}, {-32, 36});
    Engine::UI::Slider* slider = UiControls::CreateSlider(adjust, "Slider", 0, 2);
    Place(slider->Owner(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-32, 24});
    Engine::UI::InputField* duration = UiControls::CreateInputField(adjust, "Duration");
    // Takes the same middle strip as the slider. Neither is hidden here.
    Place(duration->Owner(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-32, 36});
    duration->contentType = Engine::UI::InputField::ContentType::DecimalNumber;
    Engine::UI::Button* apply = Btn(adjust, "Apply");
    Place(apply->Owner(), {1, 0}, {1, 0}, {1, 0}, {-16, 10}, {110, 38});
    Engine::UI::FindComponent<Engine::UI::Label>(apply->Owner(), "Label")->SetText(Extension::LocString("_apply"));
    root.AddComponent<UIPopMenu>();
}

void BuildOverlayMenu(SceneObject& root) {
    Stretch(&root);
    Engine::UI::Image* sheet = Img(&root, "Sheet", glm::vec4(1.0f), true);
    // Pinned to the bottom edge with its pivot there, so a taller sheet grows upwards.
    Place(sheet->Owner(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 100});
    SceneObject* group = Engine::UI::CreateUiObject("Group", sheet->Owner());
    Stretch(group);
    auto* vertical = group->AddComponent<Engine::UI::VerticalLayoutGroup>();
    vertical->childControlHeight = vertical->childForceExpandHeight = true;
    root.AddComponent<UIOverlayMenu>();
}

// Two separate parts under one root: "Dlg" dims the screen and takes its hits, while "Toast" is a
// sibling that takes none, so it can show without "Dlg".
void BuildPopup(SceneObject& root) {
    Stretch(&root);
    SceneObject* dlg = Img(&root, "Dlg", {0, 0, 0, 0.55f}, true)->Owner();
    Stretch(dlg);
    SceneObject* bkg = Img(dlg, "Bkg", {0.16f, 0.17f, 0.2f, 1}, true)->Owner();
    Place(bkg, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {520, 260});
    Engine::UI::Label* title = Text(bkg, "Title", kTitleSize, Engine::UI::HAlign::Center, true);
    Place(title->Owner(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {-48, 34});
    Engine::UI::Label* info = Text(bkg, "Info", kTextSize, Engine::UI::HAlign::Center);
    // In the 520 by 260 box this gives a text area of 472 by 110, covering 83 to 193 from the
    // bottom. It fits between the buttons, which end at 76, and the title, which starts at 202.
    Place(info->Owner(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 8}, {-48, -150});
    Engine::UI::Button* cancel = Btn(bkg, "Cancel");
    // Anchored to the left half of the box, as "Confirm" is to the right half. Each is 260 - 36 =
    // 224 wide and centred in its half, so they cover 18 to 242 and 278 to 502.
    Place(cancel->Owner(), {0, 0}, {0.5f, 0}, {0.5f, 0}, {0, 24}, {-36, 52});
    Engine::UI::Button* confirm = Btn(bkg, "Confirm");
    Place(confirm->Owner(), {0.5f, 0}, {1, 0}, {0.5f, 0}, {0, 24}, {-36, 52});
    confirm->Owner()->GetComponent<Engine::UI::Image>()->color = {0.2f, 0.56f, 1.0f, 1};
    SceneObject* toast = Img(&root, "Toast", {0.05f, 0.05f, 0.06f, 0.92f}, false)->Owner();
    Place(toast, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 80}, {460, 56});
    Stretch(Text(toast, "Info", kTextSize, Engine::UI::HAlign::Center)->Owner());
    root.AddComponent<UIPopup>();
}

void BuildTag(SceneObject& root) {
    Place(&root, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {90, 40});
    Engine::UI::Image* bkg = Img(&root, "Bkg", {0, 0, 0, 0}, true);
    // Follows the tag's height but has a width of its own, 90, measured from the left edge. A
    // change of the root's width alone does not resize it.
    Place(bkg->Owner(), {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {90, 0});
    Engine::UI::Label* t = Text(&root, "Text", kTextSize, Engine::UI::HAlign::Center);
    t->wrap = false;
    Stretch(t->Owner());
    root.AddComponent<UITag>();
}

void BuildTagBar(SceneObject& root) {
    Place(&root, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 48});
    // Transparent, yet still there to take a drag that starts between or beside the tags.
    root.AddComponent<Engine::UI::Image>()->color = {0, 0, 0, 0};
    SceneObject* viewport = Engine::UI::CreateUiObject("Viewport", &root);
    Stretch(viewport);
    viewport->AddComponent<Engine::UI::RectMask2D>();
    SceneObject* content = Engine::UI::CreateUiObject("Content", viewport);
    // Starts with no width and takes the viewport's height. The size fitter below then widens it
    // to suit the tags.
    Place(content, {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    auto* row = content->AddComponent<Engine::UI::HorizontalLayoutGroup>();
    // Tags keep their own widths while the row sets their heights. Three tags of 90 with gaps of 4
    // need a content width of 278, and whatever exceeds the viewport is clipped by its mask and
    // reached by scrolling.
    row->childControlWidth = row->childForceExpandWidth = false;
    row->childControlHeight = true;
    row->spacing = 4;
    content->AddComponent<Engine::UI::ContentSizeFitter>()->horizontalFit =
        Engine::UI::ContentSizeFitter::FitMode::PreferredSize;
    auto* scroll = root.AddComponent<Engine::UI::ScrollRect>();
    scroll->content = Engine::UI::RectOf(content);
    scroll->viewport = Engine::UI::RectOf(viewport);
    scroll->vertical = false;
    // The container gets its row, scroll view and item name by assignment here, so they are not
    // yet set while the component is being added.
    auto* bar = root.AddComponent<UITagContainer>();
    bar->Group = row;
    bar->ScrollRect = scroll;
    bar->ItemPrefab = "Tag";
}

void BuildCursor(SceneObject& root) {
    Place(&root, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {48, 48});
    Icon(&root, "Circle", "SVG/circle", 48);
    // Made after the circle, so the finger lies above it.
    Icon(&root, "Finger", "SVG/finger", 32);
    root.AddComponent<UICursor>();
}

} // namespace

// The builders are local to this source, so these paths are the way to reach them. Call this
// before an object is made from one of the paths. Where a widget class has a Template constant, it
// is used here so that both sides agree on the path.
void RegisterShellTemplates() {
    RegisterExplorerTemplates();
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
