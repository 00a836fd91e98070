/*
 * Builds the property panel's object trees in code: a builder takes a root object, adds children
 * and components to it, and in most cases stores pointers to them in the row or control component
 * that drives them later. Clicks come back through lambdas that hold a raw pointer to that
 * component. Register ties the builders to template paths. RowBase, InnerRowsHeader with
 * InnerRowsGroup, and ControlBase supply the parts that several builders share. Later siblings lie
 * over earlier ones, so the order in which children are created decides what covers what.
 */
#include "ui/props/PropTemplates.h"

#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiControls.h"
#include "ui/props/PSwap.h"
#include "ui/props/PSync.h"
#include "ui/props/UIParamBool.h"
#include "ui/props/UIParamBottom.h"
#include "ui/curves/UIParamTimeLine.h"
#include "ui/props/UIParamColor.h"
#include "ui/props/UIParamCycle.h"
#include "ui/props/UIParamEnum.h"
#include "ui/props/UIParamFloat.h"
#include "ui/props/UIParamItemAnim.h"
#include "ui/props/UIParamItemConst.h"
#include "ui/props/UIParamItemList.h"
#include "ui/props/UIParamItemListAdd.h"
#include "ui/props/UIParamItemShapePath.h"
#include "ui/props/UIParamText.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropList.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/props/UITextParam.h"
#include "ui/props/UIWarningBox.h"
#include "ui/kit/RowList.h"
#include "ui/kit/UIFrame.h"
#include "ui/kit/UIIcon.h"
#include "ui/kit/PanelFrame.h"

#include <functional>

namespace Quorvel::UI {

namespace {

using Engine::SceneObject;
using Engine::UI::Image;
using Engine::UI::Label;
using Engine::UI::RectOf;
using Engine::UI::RectTransform;
using Engine::UI::UiControls;

using namespace ShellWidgets;


// The panel has two layers: the scrolling list of prop rows and, over it, a notice that starts
// hidden. Both stretch over the root, so the panel takes whatever size its parent gives it.
void BuildContainer(SceneObject& root) {
    RectOf(&root)->StretchToParent();
    Img(&root, "Bkg", {0.11f, 0.115f, 0.13f, 1}, false)->Owner();
    RectOf(root.FindChild("Bkg"))->StretchToParent();
    auto* panel = root.AddComponent<UIPropContainer>();
    Engine::UI::ScrollRect* scroll = UiControls::CreateScrollView(&root, "PropList", true);
    RectOf(scroll->Owner())->StretchToParent();
    scroll->horizontal = false;
    // The group is used without a check, so this relies on CreateScrollView having put a vertical
    // layout group on the content object.
    auto* group = scroll->content->Owner()->GetComponent<Engine::UI::VerticalLayoutGroup>();
    // Heights are left to the rows, which set their own; only the width is imposed by the group.
    // With height control on, the group would override the height of an opened row.
    group->childControlHeight = false;
    group->childForceExpandHeight = false;
    group->childControlWidth = group->childForceExpandWidth = true;
    group->spacing = 2;
    group->Owner()->AddComponent<RowList>();
    auto* list = scroll->Owner()->AddComponent<UIPropList>();
    list->Group = group;
    list->ScrollRect = scroll;
    // The scroll position is dropped: the list is only told that it moved.
    scroll->onValueChanged.AddListener([list](glm::vec2) { list->OnScrolled(); });
    panel->PropList = list;

    // Created after the scroll view, with an opaque background in the panel's own colour, so the
    // notice hides the whole list when it is shown.
    SceneObject* broken = Child(&root, "AssetBroken");
    RectOf(broken)->StretchToParent();
    Img(broken, "Bkg", {0.11f, 0.115f, 0.13f, 1}, true);
    RectOf(broken->FindChild("Bkg"))->StretchToParent();
    auto* assetBroken = broken->AddComponent<UIAssetBroken>();
    assetBroken->Text = Caption(broken, "Text", kText, Engine::UI::HAlign::Center);
    Place(assetBroken->Text->Owner(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 40}, {-40, 40});
    Engine::UI::Button* replace = UiControls::CreateButton(broken, "Replace", Extension::LocString("_replace"));
    // Offsets count upwards from the middle: the text, 40 high at +40, covers 20 to 60, and the
    // button, 56 high at -30, covers -58 to -2, which leaves 22 between them.
    Place(replace->Owner(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -30}, {220, 56});
    replace->onClick.AddListener([assetBroken] { assetBroken->OnReplace(); });
    broken->SetActive(false);
    panel->AssetBroken = assetBroken;
}

// The row starts as high as its header alone. Everything below the header (parameter rows, menu)
// hangs from the top edge at -header and starts hidden, so a fresh row is a closed one.
void BuildPropItem(SceneObject& root) {
    const float header = PropTemplates::HeaderHeight();
    Place(&root, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, header});
    auto* row = root.AddComponent<UIPropItem>();
    row->Bkg = Img(&root, "Bkg", glm::vec4(1.0f), true);
    RectOf(row->Bkg->Owner())->StretchToParent();
    row->Header = Img(&root, "Header", glm::vec4(1.0f), false);
    Place(row->Header->Owner(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, header});
    SceneObject* h = row->Header->Owner();
    row->Icon = Icon(h, "Icon", "", kIcon);
    Place(row->Icon->Owner(), {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {30, 0}, {kIcon, kIcon});
    row->Text = Caption(h, "Text", kText);
    Place(row->Text->Owner(), {0, 0}, {1, 1}, {0, 0.5f}, {60, 0}, {-300, 0});
    // The handlers keep this exact row's address. Each row therefore needs its own run of the
    // builder: a copy of the tree with copied handlers would still call the first row.
    UIPropItem* r = row;
    row->HideIcon = IconAt(h, "HideIcon", "SVG/hide", {1, 0.5f}, {-250, 0}, 30, [r] { r->OnClickHide(); })
                        ->FindChild("Icon")
                        ->GetComponent<Image>();
    // Placed inside the HideIcon button's own object, so it moves and hides together with that
    // button.
    row->HideClose = Icon(row->HideIcon->Owner()->Parent(), "HideClose", "SVG/close", 30);
    row->ManualIcon = IconAt(h, "ManualIcon", "SVG/help", {1, 0.5f}, {-200, 0}, 30, [r] { r->OnClickManual(); })
                          ->FindChild("Icon")
                          ->GetComponent<Image>();
    // The mask and 3D icons share one spot, 150 from the right edge: with both shown they would
    // cover each other.
    row->MaskIcon = IconWidget(h, "MaskIcon", "SVG/mask", {1, 0.5f}, {-150, 0}, 30, [r] { r->OnClickMask(); });
    row->ThreeDIcon = IconWidget(h, "ThreeDIcon", "SVG/3d", {1, 0.5f}, {-150, 0}, 30, [r] { r->OnClick3D(); });
    row->TrackingIcon = IconWidget(h, "TrackingIcon", "SVG/tracking", {1, 0.5f}, {-100, 0}, 30,
                                   [r] { r->OnClickTrackingIcon(); });
    row->MenuIcon = IconWidget(h, "MenuIcon", "SVG/menu", {1, 0.5f}, {-40, 0}, 32, [r] { r->OnClickMenu(); });
    // The drag icon has the menu icon's place (-40), so it starts hidden; showing it calls for
    // hiding the menu icon.
    row->InReorder = Icon(h, "InReorder", "SVG/drag", 30);
    Place(row->InReorder->Owner(), {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-40, 0}, {30, 30});
    row->InReorder->Owner()->SetActive(false);

    // The outline starts fully transparent and its object inactive, so showing the frame takes
    // both: activating the object and giving the image a colour.
    SceneObject* frame = Child(&root, "Frame");
    RectOf(frame)->StretchToParent();
    Image* frameImage = Img(frame, "Outline", glm::vec4(0.0f), false);
    RectOf(frameImage->Owner())->StretchToParent();
    row->Frame = frame->AddComponent<UIFrame>();
    row->Frame->Image = frameImage;
    frame->SetActive(false);

    SceneObject* params = Child(&root, "Params");
    // Pinned by its top edge with no height of its own; the size fitter below gives it the height
    // of its rows. Three rows of height p come to 3p + 2 with the spacing of 1.
    Place(params, {0, 1}, {1, 1}, {0.5f, 1}, {0, -header}, {0, 0});
    auto* group = params->AddComponent<Engine::UI::VerticalLayoutGroup>();
    group->childControlHeight = group->childForceExpandHeight = false;
    group->childControlWidth = group->childForceExpandWidth = true;
    group->spacing = 1;
    params->AddComponent<Engine::UI::ContentSizeFitter>()->verticalFit =
        Engine::UI::ContentSizeFitter::FitMode::PreferredSize;
    params->AddComponent<RowList>();
    row->Group = group;
    params->SetActive(false);

    // Created after Params and starting at the same line under the header, so an open menu covers
    // the first parameter rows instead of pushing them down.
    row->MenuContainer = Img(&root, "MenuContainer", glm::vec4(1.0f), true);
    Place(row->MenuContainer->Owner(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -header}, {0, 420});
    row->MenuContainer->Owner()->SetActive(false);

    const float button = PropTemplates::ParamHeight();
    // Two alternative faces of the same row, one to add a prop and one to export. Both lie at the
    // row's top edge, are one parameter row high instead of header high, and stay hidden until one
    // is activated.
    for (bool add : {true, false}) {
        SceneObject* area = Child(&root, add ? "AddBtn" : "ExportBtn");
        Place(area, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, button});
        Image* bkg = Img(area, add ? "AddBkg" : "ExportBkg", glm::vec4(1.0f), true);
        RectOf(bkg->Owner())->StretchToParent({16, 12}, {-16, -12});
        auto* b = bkg->Owner()->AddComponent<Engine::UI::Button>();
        // `add` has to be captured by value: the loop variable is gone by the time a click
        // arrives.
        b->onClick.AddListener([r, add] { add ? r->OnAddProp() : r->OnExportVideo(); });
        Image* icon = Icon(bkg->Owner(), add ? "AddIcon" : "ExportIcon", add ? "SVG/add" : "SVG/export", 36);
        // The add icon stands alone in the centre. The export icon moves 70 left to make room for
        // its caption, which is itself shifted 20 right.
        Place(icon->Owner(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {add ? 0.0f : -70.0f, 0}, {36, 36});
        if (add) {
            row->AddBtn = area;
            row->AddBkg = bkg;
            row->AddIcon = icon;
            row->AddButton = b;
        } else {
            row->ExportBtn = area;
            row->ExportBkg = bkg;
            row->ExportIcon = icon;
            row->ExportText = Caption(bkg->Owner(), "ExportText", kText, Engine::UI::HAlign::Center);
            row->ExportText->SetText(Extension::LocString("_export"));
            Place(row->ExportText->Owner(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {20, 0}, {0, 0});
        }
        area->SetActive(false);
    }
    row->Fronts = {row->HideClose};
}

// The parts every parameter row has: the background and the label.
template <class Row>
Row* RowBase(SceneObject& root, float height) {
    // Row must have a Bkg member. The background is made first so that what the builder adds
    // afterwards lies over it; the label is left to the caller, whose parent object for it differs
    // from row to row.
    Place(&root, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, height});
    auto* row = root.AddComponent<Row>();
    row->Bkg = Img(&root, "Bkg", glm::vec4(1.0f), true);
    RectOf(row->Bkg->Owner())->StretchToParent();
    return row;
}

// The horizontal group of value controls right of the label.
Engine::UI::HorizontalLayoutGroup* ControlGroup(SceneObject* parent, float rightInset) {
    SceneObject* g = Child(parent, "Group");
    Place(g, {0.42f, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    // The offsets must follow Place, which would reset them. They leave 8 above and below and the
    // inset on the right: in a row 500 wide with an inset of 110, the group runs from 210 (42%) to
    // 390.
    RectOf(g)->SetOffsetMin({0, 8});
    RectOf(g)->SetOffsetMax({-rightInset, -8});
    auto* group = g->AddComponent<Engine::UI::HorizontalLayoutGroup>();
    group->childControlWidth = group->childForceExpandWidth = true;
    group->childControlHeight = group->childForceExpandHeight = true;
    group->spacing = 6;
    return group;
}

// The row is two halves, each a full parameter height h. One is pinned to the bottom edge and the
// other to the top, so at height h they coincide, and at 2h they stand one under the other without
// being moved.
void BuildParamAnim(SceneObject& root) {
    const float h = PropTemplates::ParamHeight();
    auto* row = RowBase<UIParamItemAnim>(root, h);
    UIParamItemAnim* r = row;
    // The strip's half sits at the row's lower edge, under the upper half: collapsed, its thin
    // preview runs along that edge and the controls above it keep the pointer.
    SceneObject* bottom = Child(&root, "BottomCntainer");
    row->BottomCntainer = Place(bottom, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, h});
    SceneObject* up = Child(&root, "UpContainer");
    row->UpContainer = Place(up, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, h});

    // The object IconAt returns holds a "Hit" image and an "Icon" image; both are looked up by
    // name here so that the row can change them later.
    SceneObject* expand = IconAt(up, "Expand", "SVG/time_empty", {0, 0.5f}, {28, 0}, 28, [r] { r->OnExpand(); });
    row->ExpandBkg = expand->FindChild("Hit")->GetComponent<Image>();
    row->IconTime = expand->FindChild("Icon")->GetComponent<Image>();
    row->Label = Caption(up, "Label", kText);
    Place(row->Label->Owner(), {0, 0}, {0.42f, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    RectOf(row->Label->Owner())->SetOffsetMin({60, 0});
    // The badges sit in the label's upper right corner. Expression and wiggle share one spot,
    // while the band badge is 24 further left and can show beside either.
    row->IconExpression = IconWidget(up, "IconExpression", "SVG/code", {0.42f, 1}, {-16, -14}, 18,
                                     [r] { r->DisableExpression(); });
    row->IconWiggle = IconWidget(up, "IconWiggle", "SVG/wiggle", {0.42f, 1}, {-16, -14}, 18,
                                 [r] { r->DisableWiggle(); });
    row->IconBand = IconWidget(up, "IconBand", "SVG/music", {0.42f, 1}, {-40, -14}, 18, [r] { r->DisableBand(); });
    // The inset of 110 is the width of MenuParam and MenuKey below; changing one means changing
    // the others, or the controls run under the buttons.
    row->Group = ControlGroup(up, 110);

    SceneObject* menuParam = Child(up, "MenuParam");
    Place(menuParam, {1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {110, 0});
    row->MenuParam = menuParam;
    row->MenuIcon = IconWidget(menuParam, "MenuIcon", "SVG/setting", {1, 0.5f}, {-30, 0}, 28, [r] { r->OnToolMenu(); });
    IconAt(menuParam, "Reset", "SVG/refresh", {1, 0.5f}, {-80, 0}, 26, [r] { r->OnReset(); });
    // Takes the same strip of 110 at the right edge as MenuParam. It starts hidden, and the two
    // have to be swapped, not shown together.
    SceneObject* menuKey = Child(up, "MenuKey");
    Place(menuKey, {1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {110, 0});
    row->MenuKey = menuKey;
    IconAt(menuKey, "Delete", "SVG/del", {1, 0.5f}, {-24, 0}, 24, [r] { r->OnDeleteKey(); });
    row->MenuKeyDuplicateIcon = IconAt(menuKey, "Duplicate", "SVG/copy", {1, 0.5f}, {-58, 0}, 24,
                                       [r] { r->OnDuplicateKey(); });
    row->MenuKeyGraphaIcon = IconAt(menuKey, "Graph", "SVG/graph", {1, 0.5f}, {-92, 0}, 24, [r] { r->OnGraph(); });
    menuKey->SetActive(false);

    // At the same x as the expand icon but in the lower half. In a collapsed row it would lie
    // right beneath that icon, so it starts hidden.
    SceneObject* key = IconAt(bottom, "KeyButton", "SVG/key", {0, 0.5f}, {28, 0}, 26, [r] { r->OnAddKey(); });
    row->IconKey = key->FindChild("Icon")->GetComponent<Image>();
    key->SetActive(false);
}

// Label and control group have the same insets as in the animated row, so the columns of both
// kinds line up. The 110 on the right stays empty here, as this row has no menu buttons.
void BuildParamConst(SceneObject& root) {
    auto* row = RowBase<UIParamItemConst>(root, PropTemplates::ParamHeight());
    row->Label = Caption(&root, "Label", kText);
    Place(row->Label->Owner(), {0, 0}, {0.42f, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    RectOf(row->Label->Owner())->SetOffsetMin({60, 0});
    row->Group = ControlGroup(&root, 110);
}

// The title bar of a row that holds rows of its own: the expand button and the label.
template <class Row>
SceneObject* InnerRowsHeader(SceneObject& root, Row* row, float h) {
    // Row must offer Header, Icon, Label and OnExpand. The bar is 0.7 of a parameter row high, a
    // factor that InnerRowsGroup and the callers' row heights repeat, so all of them must change
    // together.
    SceneObject* header = Child(&root, "Header");
    Place(header, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0.7f * h});
    row->Header = header;
    // The whole bar opens and closes the section as its arrow does; the bar's buttons lie above it.
    Image* bar = Img(header, "Hit", glm::vec4(0.0f), true);
    RectOf(bar->Owner())->StretchToParent();
    bar->Owner()->AddComponent<Engine::UI::Button>()->onClick.AddListener([row] { row->OnExpand(); });
    SceneObject* expand = IconAt(header, "Expand", "SVG/expand", {0, 0.5f}, {28, 0}, 24, [row] { row->OnExpand(); });
    row->Icon = expand->FindChild("Icon")->GetComponent<Image>();
    row->Label = Caption(header, "Label", kText);
    Place(row->Label->Owner(), {0, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    RectOf(row->Label->Owner())->SetOffsetMin({60, 0});
    return header;
}

// Where such a row's inner rows stack, under its title bar.
template <class Row>
void InnerRowsGroup(SceneObject& root, Row* row, float h) {
    SceneObject* group = Child(&root, "Group");
    // The group fills what the row has below the bar and has no size fitter: it does not grow with
    // its content, so the row itself must be made taller when it opens.
    RectOf(group)->StretchToParent({0, 0}, {0, -0.7f * h});
    auto* v = group->AddComponent<Engine::UI::VerticalLayoutGroup>();
    v->childControlHeight = v->childForceExpandHeight = false;
    v->childControlWidth = v->childForceExpandWidth = true;
    // Indents the inner rows against their title bar.
    v->padding.left = 24;
    group->AddComponent<RowList>();
    row->Group = group;
}

void BuildParamList(SceneObject& root) {
    const float h = PropTemplates::ParamHeight();
    // The closed height is the bar plus 5: with h = 100 the row is 75 high, 70 for the bar and 5
    // for the still empty group.
    auto* row = RowBase<UIParamItemList>(root, 0.7f * h + 5);
    UIParamItemList* r = row;
    SceneObject* header = InnerRowsHeader(root, row, h);
    // Needs the label InnerRowsHeader has just set. The text ends 170 before the right edge, while
    // the leftmost button, 30 wide and centred at -130, begins at -145.
    RectOf(row->Label->Owner())->SetOffsetMax({-170, 0});
    SceneObject* enable = IconAt(header, "EnableBtn", "SVG/checkbox", {1, 0.5f}, {-130, 0}, 30,
                                 [r] { r->OnClickEnableBtn(); });
    row->EnableBtn = enable;
    row->EnableFrame = enable->FindChild("Icon")->GetComponent<Image>();
    // A child of the button beside its frame icon, so the tick can be shown or hidden while the
    // box stays.
    row->EnableCheck = Icon(enable, "Check", "SVG/check", 20);
    row->DeleteBtn = IconAt(header, "DeleteBtn", "SVG/del", {1, 0.5f}, {-80, 0}, 24, [r] { r->OnDeleteDynamic(); });
    row->HelpBtn = IconAt(header, "HelpBtn", "SVG/help", {1, 0.5f}, {-30, 0}, 24, [r] { r->OnHelpLink(); });
    InnerRowsGroup(root, row, h);
}

// The height comes from the row class, not from the editor layout as with the other parameter
// rows, so a change of layout metrics does not reach it.
void BuildListAdd(SceneObject& root) {
    auto* row = RowBase<UIParamItemListAdd>(root, UIParamItemListAdd::Height);
    UIParamItemListAdd* r = row;
    row->SBkg = Img(&root, "SBkg", glm::vec4(1.0f), true);
    RectOf(row->SBkg->Owner())->StretchToParent({16, 8}, {-16, -8});
    // The click sits on the inset face, not on the row, so the margin of 16 and 8 around it does
    // not react.
    row->SBkg->Owner()->AddComponent<Engine::UI::Button>()->onClick.AddListener([r] { r->OnClick(); });
    row->Text = Caption(row->SBkg->Owner(), "Text", kText, Engine::UI::HAlign::Center);
    RectOf(row->Text->Owner())->StretchToParent();
}

void BuildShapePath(SceneObject& root) {
    const float h = PropTemplates::ParamHeight();
    auto* row = RowBase<UIParamItemShapePath>(root, 0.7f * h + 5);
    UIParamItemShapePath* r = row;
    SceneObject* header = InnerRowsHeader(root, row, h);
    for (bool copy : {true, false}) {
        Engine::UI::Button* b = UiControls::CreateButton(header, copy ? "Copy" : "Paste", "");
        // Both buttons are placed by their right edge and are 100 wide: Copy covers -230 to -130
        // and Paste -120 to -20, with a gap of 10.
        Place(b->Owner(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {copy ? -130.0f : -20.0f, 0}, {100, 0.5f * h});
        b->onClick.AddListener([r, copy] { copy ? r->OnCopy() : r->OnPaste(); });
        // The template is built inactive: a lookup of active children would find no label.
        Label* l = b->Owner()->FindChild("Label")->GetComponent<Label>();
        l->SetText(Extension::LocString(copy ? "_copy" : "_paste"));
        l->fontSize = kSmall;
        (copy ? row->CopyText : row->PasteText) = l;
    }
    InnerRowsGroup(root, row, h);
    // Must come after InnerRowsHeader, which creates the icon; before that the pointer would not
    // be set.
    row->Fronts = {row->Icon};
}

void BuildExportPath(SceneObject& root) {
    auto* row = RowBase<UIParamItemPath>(root, PropTemplates::ParamHeight());
    UIParamItemPath* r = row;
    row->Label = Caption(&root, "Label", kText);
    Place(row->Label->Owner(), {0, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    RectOf(row->Label->Owner())->SetOffsetMin({24, 0});
    // Keeps the path clear of the button, which is 140 wide and ends 16 before the edge: it begins
    // at -156, 14 after the text stops.
    RectOf(row->Label->Owner())->SetOffsetMax({-170, 0});
    Engine::UI::Button* change = UiControls::CreateButton(&root, "Change", "");
    Place(change->Owner(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-16, 0}, {140, 52});
    change->onClick.AddListener([r] { r->OnChange(); });
    row->ChangeText = change->Owner()->GetComponentInChildren<Label>();
    row->ChangeText->SetText(Extension::LocString("_change"));
    row->ChangeText->fontSize = kText; // the row's own size: a button's default reads as fine print here
}

void BuildBottom(SceneObject& root) {
    RectOf(&root)->StretchToParent();
    auto* bottom = root.AddComponent<UIParamBottom>();
    bottom->TimeLine = UIParamTimeLine::Create(&root);
    // Replaces whatever rectangle Create gave the timeline. Its left inset of 60 equals the label
    // inset of the parameter rows.
    bottom->TimeLine->Rect()->StretchToParent({60, 6}, {-16, -6});
}

// The field's face: a background, the value text centred on it.
template <class Control>
Control* ControlBase(SceneObject& root) {
    // Control must have Bkg and Text. Builders that show their value in another way still get the
    // Text object and switch it off, so the pointer stays valid for shared code.
    auto* c = root.AddComponent<Control>();
    c->Bkg = Img(&root, "Bkg", {0.06f, 0.07f, 0.09f, 0.6f}, true);
    RectOf(c->Bkg->Owner())->StretchToParent();
    c->Text = Caption(&root, "Text", kText, Engine::UI::HAlign::Center);
    RectOf(c->Text->Owner())->StretchToParent();
    return c;
}

void BuildFloat(SceneObject& root) {
    auto* c = ControlBase<UIParamFloat>(root);
    // Typing returns the input field and writes its background image through the second argument.
    // Made last, the field lies over the value text.
    c->InputField = Typing(&root, &c->InputBkg);
}

void BuildCycle(SceneObject& root) {
    auto* c = ControlBase<UIParamCycle>(root);
    // The single value text gives way to the two halves built below.
    c->Text->Owner()->SetActive(false);
    for (bool left : {true, false}) {
        Label* l = Caption(&root, left ? "LeftText" : "RightText", kText, Engine::UI::HAlign::Center);
        // The halves leave a gap for the "x": at a width of 200 the left one covers 0 to 90, the
        // sign 90 to 100 and the right one 100 to 200.
        Place(l->Owner(), {left ? 0.0f : 0.5f, 0}, {left ? 0.45f : 1.0f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        Image* bkg = nullptr;
        // Each field is a child of its own text, so it shares that half's area. Its background is
        // not kept, as the control has no pointer for it.
        Engine::UI::InputField* input = Typing(l->Owner(), &bkg);
        (left ? c->LeftText : c->RightText) = l;
        (left ? c->LeftInput : c->RightInput) = input;
    }
    c->X = Caption(&root, "X", kSmall, Engine::UI::HAlign::Center);
    c->X->SetText("x");
    Place(c->X->Owner(), {0.45f, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

void BuildBool(SceneObject& root) { ControlBase<UIParamBool>(root); }

void BuildColor(SceneObject& root) {
    auto* c = ControlBase<UIParamColor>(root);
    UIParamColor* control = c;
    c->ColorBkg = Img(&root, "ColorBkg", glm::vec4(1.0f), false);
    // The swatch lies over the background and the value text but stops 90 before the right edge,
    // which leaves the picker button (28 wide, centred at -40) uncovered.
    RectOf(c->ColorBkg->Owner())->StretchToParent({0, 0}, {-90, 0});
    c->Picker = IconAt(&root, "Picker", "SVG/picker", {1, 0.5f}, {-40, 0}, 28, [control] { control->OnClickPicker(); });
}

void BuildEnum(SceneObject& root) {
    auto* c = ControlBase<UIParamEnum>(root);
    Icon(&root, "Arrow", "SVG/expand", 18);
    Place(root.FindChild("Arrow"), {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-18, 0}, {18, 18});
    (void)c;
}

// The typing part is a component of its own on a child object, with its own text and input field;
// the control only points to it. The base text is switched off, as two texts would otherwise be
// drawn over each other.
void BuildText(SceneObject& root) {
    auto* c = ControlBase<UIParamText>(root);
    c->Text->Owner()->SetActive(false);
    SceneObject* field = Child(&root, "TextParam");
    RectOf(field)->StretchToParent();
    Img(field, "Hit", glm::vec4(0.0f), true);
    RectOf(field->FindChild("Hit"))->StretchToParent();
    auto* t = field->AddComponent<UITextParam>();
    t->Text = Caption(field, "Text", kText, Engine::UI::HAlign::Left);
    RectOf(t->Text->Owner())->StretchToParent({10, 0}, {-10, 0});
    t->InputField = Typing(field, &t->InputBkg);
    c->TextParam = t;
}

void BuildSync(SceneObject& root) {
    RectOf(&root)->SetSizeDelta({40, 40});
    Img(&root, "Hit", glm::vec4(0.0f), true);
    RectOf(root.FindChild("Hit"))->StretchToParent();
    // Asks the surrounding control group for a width of 40, since a group that controls widths
    // does not go by the size set above.
    root.AddComponent<Engine::UI::LayoutElement>()->preferredWidth = 40;
    // Hit area and icon opt out of layout, so a layout group on this root would leave their
    // rectangles alone instead of lining them up as cells.
    root.FindChild("Hit")->AddComponent<Engine::UI::LayoutElement>()->ignoreLayout = true;
    auto* s = root.AddComponent<PSync>();
    s->Icon = Icon(&root, "Icon", "SVG/link", 26);
    s->Icon->Owner()->AddComponent<Engine::UI::LayoutElement>()->ignoreLayout = true;
}

void BuildSwap(SceneObject& root) {
    RectOf(&root)->SetSizeDelta({40, 40});
    Img(&root, "Hit", glm::vec4(0.0f), true);
    RectOf(root.FindChild("Hit"))->StretchToParent();
    auto* s = root.AddComponent<PSwap>();
    s->Icon = Icon(&root, "Icon", "SVG/swap", 26);
}

// A plain dash between two value controls. It has no component of its own, so nothing here reacts
// to input or changes after the build.
void BuildRange(SceneObject& root) {
    RectOf(&root)->SetSizeDelta({24, 40});
    Label* l = Caption(&root, "Text", kText, Engine::UI::HAlign::Center);
    l->SetText("-");
    RectOf(l->Owner())->StretchToParent();
}

} // namespace

// Read afresh on each call, and the builders call it while they run: a tree keeps the height that
// held when it was built, and a later layout change reaches it only if something resizes it.
float PropTemplates::ParamHeight() { return PanelFrame::Metrics().PramItemHeight; }
float PropTemplates::HeaderHeight() { return PanelFrame::Metrics().PropHeaderHeight; }

// Only hands over the builders; no tree is built here. It has to run before the first object is
// requested by one of these paths, which is why RegisterPropsPanel calls it first.
void PropTemplates::Register() {
    Engine::Templates::Register(Container, BuildContainer);
    // This constant is the short path a list item uses, so the prefix is added here to give
    // "Prefab/UI/Prop/PropItem". The other constants already hold their full path.
    Engine::Templates::Register(std::string("Prefab/UI/") + PropItem, BuildPropItem);
    Engine::Templates::Register(ParamAnim, BuildParamAnim);
    Engine::Templates::Register(ParamConst, BuildParamConst);
    Engine::Templates::Register(ParamList, BuildParamList);
    Engine::Templates::Register(ParamListAdd, BuildListAdd);
    Engine::Templates::Register(ParamShapePath, BuildShapePath);
    Engine::Templates::Register(ParamPath, BuildExportPath);
    Engine::Templates::Register(WarningBox, [](SceneObject& root) { UIWarningBox::Build(root); });
    Engine::Templates::Register(ParamBottom, BuildBottom);
    Engine::Templates::Register(Float, BuildFloat);
    Engine::Templates::Register(Cycle, BuildCycle);
    Engine::Templates::Register(Bool, BuildBool);
    Engine::Templates::Register(Color, BuildColor);
    Engine::Templates::Register(Enum, BuildEnum);
    Engine::Templates::Register(Text, BuildText);
    Engine::Templates::Register(Sync, BuildSync);
    Engine::Templates::Register(Swap, BuildSwap);
    Engine::Templates::Register(Range, BuildRange);
}

} // namespace Quorvel::UI
