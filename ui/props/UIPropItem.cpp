/*
 * Runs one row of the property panel: a header band that opens and closes over the prop's
 * parameter rows, an embedded editor or a menu page. Activate binds the row to a prop and sets up
 * the header; the parameter rows are built at the first OnExpand after that, and Built marks them
 * as present. planRows lists the warnings and parameters to show, BuildData turns that list into
 * pooled widgets and stores its hash in shape_, and RowsFit hashes a fresh list to tell whether
 * RefreshInPlace is enough. Row height follows from the same state: fitHeight picks the shrunk or
 * expanded size, and Refresh then tells the surrounding list that it changed.
 */
#include "ui/props/UIPropItem.h"

#include "engine/ui/EventSystem.h"

#include "core/Context.h"
#include "core/Extension.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiPool.h"
#include "model/nodes/Data3DSettings.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/AnimParam.h"
#include "model/params/ConstParams.h"
#include "model/params/NData.h"
#include "model/params/PEnum.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"
#include "model/params/PGrid.h"
#include "ops/OPManager.h"
#include "ops/OPNewProp.h"
#include "props/text/DataText2.h"
#include "ui/props/PanelShape.h"
#include "ui/props/PropKinds.h"
#include "ui/props/PropTemplates.h"
#include "ui/props/UIParamItem.h"
#include "ui/props/UIParamItemList.h"
#include "ui/props/UIParamItemListAdd.h"
#include "ui/props/UIPropItemInstance.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropList.h"
#include "ui/props/UIWarningBox.h"
#include "ui/kit/RowList.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/UIpropEditor.h"
#include "ui/explorer/UIExplorer.h"
#include "model/tracking/DataTracking.h"
#include "model/tracking/ITrackingHolder.h"
#include "ui/timeline/UIKeyMarks.h"

namespace Quorvel::UI {

using namespace Data;

UIPropItem::UIPropItem() = default;
UIPropItem::~UIPropItem() = default;

// The flag is kept in the prop, not in the widget. A row without a prop counts as collapsed, and
// SetExpanded on it has no effect.
bool UIPropItem::Expanded() const { return Data && Data->Expanded; }

void UIPropItem::SetExpanded(bool flag) {
    if (Data) Data->Expanded = flag;
}

// Finds the tracking record that belongs to this row, or null when there is no prop, the chosen
// holder cannot carry tracking, or it has no record. A transform answers for itself even if it has
// a mask in use. The result is a plain pointer that does not keep the record alive.
Data::DataTracking* UIPropItem::TrackingData() const {
    if (!Data) return nullptr;
    // The layer's applied track or a glow stroke's own; for other props the inner mask's in use.
    const Data::NData* holder = nullptr;
    if (dynamic_cast<DataTransform*>(Data.get()) || IsExactKind(Data.get(), "DataSaber")) holder = Data.get();
    else if (Data->HasMask() && Data->UseMask) holder = Data->GetMask().get();
    auto* tracked = dynamic_cast<const ITrackingHolder*>(holder);
    return tracked ? tracked->GetTrackingRecord().get() : nullptr;
}

Engine::SceneObject* UIPropItem::ParamGroup() const { return Group ? Group->Owner() : nullptr; }

// Rebinds the widget to another prop, or to one of the button rows when type is not Prop. Order
// matters: data is moved into Data halfway through, so the code above that point reads the
// argument and the code below it reads the member.
void UIPropItem::Activate(NodePtr node, PropPtr data, EType type) {
    // Runs while Data still holds the outgoing prop, so that prop is left collapsed. Activating
    // the row again with the same prop therefore collapses it too.
    if (Data) Data->Expanded = false;
    // A parameter row that grows or shrinks re-lays its prop row once, late in the frame.
    if (RowList* rows = ParamGroup() ? ParamGroup()->GetComponent<RowList>() : nullptr)
        rows->OnLaidOut = [this](float) { fitHeight(); };
    Node = std::move(node);
    const UIStyle& style = UIStyle::Instance();
    if (HideIcon) HideIcon->Owner()->SetActive(data && data->IsHidable());
    if (ManualIcon) ManualIcon->Owner()->SetActive(false);
    for (Engine::UI::Image* f : Fronts) f->color = style.Front(0);
    if (Text) Text->color = style.Front(0);
    if (MenuContainer) MenuContainer->color = style.Bkg(0);
    if (Bkg) Bkg->color = style.Bkg(1);
    Data = std::move(data);
    if (Data) {
        if (Icon) {
            // A prop without an icon of its own shows none, not an empty white square.
            const std::string icon = UIStyle::LoadPropIcon(Data.get());
            Icon->SetIcon(icon);
            Icon->Owner()->SetActive(!icon.empty());
            const bool white = IsExactKind(Data.get(), "DataColorCurve") || IsExactKind(Data.get(), "DataHSLAdjust") ||
                               IsExactKind(Data.get(), "DataHSLCurve") || IsExactKind(Data.get(), "DataColorMask") ||
                               IsExactKind(Data.get(), "DataColorGrading");
            Icon->color = white ? glm::vec4(1.0f) : style.Front(0);
        }
        refreshHeader();
        if (Bkg && IsKind(Data.get(), "DataProjectSetting")) Bkg->color = style.Bkg(0);
    }
    // Rows of the previous prop stay in uiParams_ for now; the next expansion sees Built as false
    // and BuildData returns them to the pool before building new ones.
    Built = false;
    if (AddBtn) AddBtn->SetActive(type == EType::AddBtn);
    if (ExportBtn) ExportBtn->SetActive(type == EType::ExportBtn);
    // Has to follow refreshHeader: the mask and 3D refreshes may write the title again with their
    // own suffix, which refreshHeader would overwrite with the bare name.
    if (type == EType::Prop) {
        RefreshMaskIcon();
        Refresh3DIcon();
        RefreshTrackingIcon();
    }
    // Set before the Refresh below, because GetShrinkSize and GetExpandSize choose between the
    // header height and the parameter row height by this type.
    type_ = type;
    const float header = PropTemplates::HeaderHeight();
    if (Header) {
        Engine::UI::RectTransform* h = Engine::UI::RectOf(Header->Owner());
        h->SetSizeDelta({h->SizeDelta().x, header});
        Header->Owner()->SetActive(Data != nullptr);
    }
    // The parameter rows and the menu page start at the same place, directly under the header,
    // since an open menu takes the place of the rows.
    for (Engine::SceneObject* below : {ParamGroup(), MenuContainer ? MenuContainer->Owner() : nullptr}) {
        if (!below) continue;
        Engine::UI::RectTransform* r = Engine::UI::RectOf(below);
        r->SetAnchoredPosition({r->AnchoredPosition().x, -header});
    }
    RefreshHideIcon();
    Refresh();
}

// Writes the title, with the chosen option appended for shapes. Only the part of the localised
// option before '|' is used: the name "Shape" with the option "Circle|Round" gives
// "Shape(Circle)". An option without '|' is used whole, because find then returns npos.
void UIPropItem::refreshHeader() {
    if (!Data || !Text) return;
    std::string name = Data->GetName();
    if (IsKind(Data.get(), "DataShape"))
        if (auto type = Data->Get<PEnum>("_shape_type")) {
            std::string option = Extension::LocString(type->GetEnumStr());
            name += "(" + option.substr(0, option.find('|')) + ")";
        }
    Text->SetText(name);
}

// Opens or closes the row. The flag is stored first because Refresh, through fitHeight and
// RefreshText, reads Expanded() to choose the height and to decide whether texts are renewed.
// Closing keeps the built rows, so opening again only refreshes them, but it does destroy an open
// menu.
void UIPropItem::OnExpand(bool flag) {
    SetExpanded(flag);
    if (Header) Header->color = UIStyle::Instance().Bkg(3.5f);
    if (flag && !Built) {
        ReBuild();
        // Raised only after ReBuild returns. A size request that arrives during the build, before
        // any row or editor exists, then gets the plain header height without the warning in
        // GetExpandSize.
        Built = true;
    }
    if (ManualIcon) ManualIcon->Owner()->SetActive(Data && flag && !Data->GetManualUrl().empty());
    Refresh();
    if (Instance) Instance->OnExpand(flag);
    if (flag && Node)
        for (UIParamItem* row : uiParams_) row->UpdateIndicatorPos(Node->GetLocalTimeP());
    if (!flag) DestroyMenu();
    const glm::vec2 scroll = UIPropContainer::TimeBarScroll();
    for (UIParamItem* row : uiParams_) {
        row->ResetKeyFrames();
        row->SyncScroll(scroll);
    }
    UIKeyMarks::ResetTimeBar();
    if (Engine::SceneObject* g = ParamGroup()) g->SetActive(flag);
}

// Selecting a row that is already selected toggles it: the first tap opens a collapsed row, the
// second closes it while it stays selected. Deselecting closes it in either case. DoEnter and
// DoExit follow the expanded state rather than the selection, so that second tap also runs DoExit.
void UIPropItem::Select(bool flag) {
    if (Text) Text->bold = flag;
    Selected = flag;
    const auto& context = OpenProject::Current().Context;
    if (flag) {
        if (context) context->Prop = Data;
        OnExpand(!Expanded());
        if (Node && Data && Node->Type != Logic::ENode::Root) Node->SelectedPropId = Node->IndexOfProp(Data);
    } else {
        OnExpand(false);
    }
    if (Expanded()) DoEnter();
    else DoExit();
    if (Frame) {
        Frame->Owner()->SetActive(flag);
        glm::vec4 color = UIStyle::Instance().FrameColor1();
        // The frame takes the highlight colour when the time editor is open on a node other than
        // the context's own layer.
        if (context && context->TimeEditorOpened && context->SelectedTimeEditorNode &&
            context->SelectedTimeEditorNode != context->Node)
            color = UIStyle::Instance().HighlightColor2();
        Frame->FrameColor = UIFrame::EColor::Custom;
        Frame->CustomColor = color;
    }
}

// Screen y grows upwards, so the distance below the row's top edge is top minus tap. The header
// height is scaled to the canvas before the comparison: with a header of 40 and a scale of 2, a
// tap 80 below the top still counts and one at 81 is ignored. The corners are refreshed first so
// that the test uses the row's present position.
void UIPropItem::OnPointerClick(Engine::UI::PointerEventData& e) {
    if (type_ != EType::Prop) return;
    RefreshCorners();
    // Only taps on the header band select the row.
    if (TL().y - e.position.y > GetShrinkSize() * CanvasScaleOf(Owner())) return;
    GroupItem::OnPointerClick(e);
}

// The collapse comes after the owner's click handling, because selecting a row can open it. The
// reorder starts last, when the row has already shrunk to its header height.
void UIPropItem::OnLongPress() {
    GroupItem::OnLongPress();
    if (type_ != EType::Prop) return;
    if (GroupContainer* owner = OwnerGroup()) owner->OnClick(this);
    OnExpand(false);
    if (GroupContainer* owner = OwnerGroup()) owner->BeginReorder(this);
}

// The overlay is painted in the front colour, so the title switches to the background colour while
// it shows; otherwise both would have the same colour.
void UIPropItem::ShowReorder(bool flag) {
    const UIStyle& style = UIStyle::Instance();
    if (InReorder) {
        InReorder->Owner()->SetActive(flag);
        InReorder->color = style.Front(0);
    }
    if (Text) Text->color = flag ? style.Bkg(0) : style.Front(0);
}

void UIPropItem::ReBuild() {
    if (!Data) return;
    BuildData(ShownData());
}

namespace {

// Adds a warning box as an ordinary entry of uiParams_, so it is numbered, refreshed and pooled
// together with the parameter rows. Without a usable widget nothing is added and null is returned.
UIWarningBox* Warning(UIPropItem* row, const std::string& text, UIWarningBox::Type type) {
    Engine::SceneObject* o = Engine::UI::UiPool::Get(PropTemplates::WarningBox, row->ParamGroup());
    auto* box = o ? o->GetComponent<UIWarningBox>() : nullptr;
    if (!box) return nullptr;
    box->Activate(text, -1.0f, type);
    row->uiParams_.push_back(box);
    return box;
}

// A missing parameter reads as 0, which keeps the frame rate and resolution checks in planRows
// from raising a warning.
float ConstValue(const NData& prop, const std::string& key) {
    auto p = prop.Get<BaseParam>(key);
    return p ? p->Value : 0.0f;
}

} // namespace

// Decides what the row shows without creating any widget, so that BuildData and RowsFit can share
// it. A condition that adds or removes a row belongs here; placed in BuildData alone, RowsFit
// would not notice when it changes. Prop-wide warnings come first, then the visible parameters in
// their own order. A null prop gives an empty plan.
std::vector<UIPropItem::PlannedRow> UIPropItem::planRows(const PropPtr& data) const {
    std::vector<PlannedRow> plan;
    if (!data) return plan;
    using W = UIWarningBox::Type;
    auto loc = [](const char* key) { return Extension::LocString(key); };
    auto warn = [&plan](std::string text, W type) { plan.push_back({nullptr, std::move(text), type}); };
    if (IsKind(data.get(), "DataTimeEffect")) {
        auto t = data->Get<AnimParam>("_max_displacement_time");
        // A displacement time of 1 still shows the tip, 2 shows the warning. The text is part of
        // the hash, so crossing this limit makes RowsFit ask for a new build.
        if (IsKind(data.get(), "DataTimeDisplacement") && t && t->Eval() > 1)
            warn(loc("_time_displacement_warn"), W::Warning);
        else warn(loc("_time_effects_tips"), W::Info);
    }
    if (IsKind(data.get(), "DataText2") || IsKind(data.get(), "DataText3D")) {
        auto* text2 = dynamic_cast<Quorvel::Data::DataText2*>(data.get());
        if (text2 && !text2->MissingCharacters.empty())
            warn(loc("_info_font_character_missing") + "【" + text2->MissingCharacters + "】", W::Warning);
        else warn(loc("_text_animation_tips"), W::Info);
    }
    if (IsKind(data.get(), "DataSpeedRamp")) warn(loc("_speed_ramp_tip"), W::Warning);
    if (IsExactKind(data.get(), "DataTransform") && Node && Node->Is3DEnabled() && !Node->Render2DIn3D() &&
        (IsKind(Node.get(), "NodeViewText2") || IsKind(Node.get(), "NodeShape2") ||
         IsKind(Node.get(), "NodeMediaVideo") || IsKind(Node.get(), "NodeMediaImage"))) {
        // One effect among the layer's props is enough, and several still give a single warning.
        bool effect = false;
        if (Node->Props)
            for (const auto& p : *Node->Props) effect = effect || IsKind(p.get(), "DataEffect");
        if (effect) warn(loc("_3d_effect_tips"), W::Warning);
    }
    if (IsKind(data.get(), "DataShapeMask")) warn(loc("_shape_mask_tip"), W::Info);
    if (auto* settings = dynamic_cast<Quorvel::Data::Data3DSettings*>(data.get()); settings && settings->SfmData)
        warn(loc("_camera_tracked_info"), W::Info);
    if (auto [text, type] = data->GetWarningInfo(); !text.empty()) warn(text, UIWarningBox::FromInfoType(type));

    const bool settings = IsKind(data.get(), "DataProjectSetting");
    for (const auto& [key, param] : data->GetUIParams()) {
        if (!param || !param->IsVisibleInUI() || param->HideInUI) continue;
        if (settings && (key.find("_export") != std::string::npos || key.find("_audio_settings") != std::string::npos))
            continue;
        plan.push_back({param, {}, W::Info});
        if (!settings) continue;
        // Both checks add their warning directly below the parameter concerned, and a hidden
        // parameter brings no warning since the loop has already skipped it. The limits are
        // exclusive: 35 fps passes and 36 warns.
        if (key == "_fps" && ConstValue(*data, "_fps") > 35) warn(loc("_fps_preview_warning"), W::Warning);
        // Applies only to preset 3. There 1999 x 1999 passes, while 2000 x 1000 warns because one
        // side over the limit is enough.
        if (key == "_resolution" && TruncToInt(ConstValue(*data, "_resolution_preset")) == 3)
            if (auto res = std::dynamic_pointer_cast<PResConst>(param);
                res && (res->Width() > 1999 || res->Height() > 1999))
                warn(loc("_custom_res_warning"), W::Warning);
    }
    return plan;
}

// Condenses a plan into one number for RowsFit. The prop's address is included as a plain value,
// so switching to another prop counts as a change even if its rows look alike. Warnings contribute
// both text and type.
size_t UIPropItem::shapeOf(const PropPtr& data, const std::vector<PlannedRow>& plan) {
    PanelShape shape;
    shape.AddNumber(reinterpret_cast<size_t>(data.get()));
    if (data) shape.AddText(data->GetEditor());
    for (const PlannedRow& row : plan) {
        if (row.param) shape.AddParam(*row.param);
        else {
            shape.AddText(row.warning);
            shape.AddNumber(static_cast<size_t>(row.type));
        }
    }
    return shape.Value();
}

// The prop whose parameters fill the row: the mask when it exists, is in use and is chosen for
// display, otherwise the prop itself. Data does not change, so selection and the expanded flag
// stay with the outer prop.
UIPropItem::PropPtr UIPropItem::ShownData() const {
    if (Data && Data->HasMask() && Data->UseMask && Data->ShowMask)
        if (auto mask = Data->GetMask()) return mask;
    return Data;
}

// Replaces the row's whole content. The old rows get OnPooled and leave uiParams_ before their
// objects go back to the pool, so the list holds no row that may already serve elsewhere. listAdd_
// is cleared as well because it points at one of those rows.
void UIPropItem::BuildData(const PropPtr& data) {
    for (UIParamItem* row : uiParams_) row->OnPooled();
    uiParams_.clear();
    listAdd_ = nullptr;
    if (Engine::SceneObject* g = ParamGroup()) Engine::UI::UiPool::DestroyAllChildren(g);
    BuildEditor(data);
    const std::vector<PlannedRow> plan = planRows(data);
    // Hashes the very plan that is built below, and does so before the null check so that an empty
    // row has a matching shape too.
    shape_ = shapeOf(data, plan);
    if (!data) return;
    for (const PlannedRow& planned : plan) {
        if (!planned.param) {
            Warning(this, planned.warning, planned.type);
            continue;
        }
        uiParams_.push_back(CreateParam(this, planned.param, ParamGroup(), false));
        // A parameter for which no widget could be made is dropped, since the loops over uiParams_
        // call their rows without a null check.
        if (!uiParams_.back()) uiParams_.pop_back();
    }
    if (IsKind(data.get(), "DataShape")) {
        if (Engine::SceneObject* o = Engine::UI::UiPool::Get(PropTemplates::ParamListAdd, ParamGroup())) {
            listAdd_ = o->GetComponent<UIParamItemListAdd>();
            // The callback holds the layer itself instead of this row, so the new shape goes to
            // the layer the button was built for even if the widget is bound to another one later.
            NodePtr node = Node;
            listAdd_->Activate("_new_shape", [node] {
                Ops::OPManager::Main().Enqueue(std::make_shared<Ops::OPNewProp>(node, "_new_shape"));
            });
            uiParams_.push_back(listAdd_);
        }
    }
    // Numbers warnings and the add button along with the parameters: one warning followed by two
    // parameters gives 0, 1 and 2. Clearing the highlight removes what a pooled widget may still
    // show from earlier use.
    for (size_t i = 0; i < uiParams_.size(); ++i) {
        uiParams_[i]->UIIndex = static_cast<int>(i);
        uiParams_[i]->Highlight(false, false, -1, 0);
    }
    // Lays the rows out at once instead of in a later pass, because OnExpand asks for the content
    // height right after the build.
    if (Group)
        Engine::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(
            Group->Owner()->GetComponent<Engine::UI::RectTransform>());
}

// True when the present widgets can stay and RefreshInPlace will do. Button rows have no
// parameters to compare, and a row not yet built will read the current state when it is first
// opened.
bool UIPropItem::RowsFit() const {
    if (type_ != EType::Prop) return true;
    if (!Built) return true;
    // An embedded editor reads its prop when it opens (and snaps what it reads): it opens anew,
    // but not in the middle of a drag, whose handle would go with the old editor; the edit's end
    // re-shows the panels once more.
    if (editor_) {
        const auto* events = Engine::UI::EventSystem::Existing();
        return events && events->AnyPointerDragging();
    }
    // Planned afresh from the current state. If the mask has just been switched to display, for
    // example, ShownData returns the mask, its address enters the hash and the result no longer
    // equals shape_.
    const PropPtr shown = ShownData();
    return shapeOf(shown, planRows(shown)) == shape_;
}

// Updates the existing widgets after an edit that kept their shape. The header text goes first, as
// in Activate, because the icon refreshes may add a suffix to it. A collapsed row stops after the
// header; its texts are renewed by Refresh when it opens.
void UIPropItem::RefreshInPlace() {
    if (type_ != EType::Prop) return;
    refreshHeader();
    RefreshHideIcon();
    RefreshMaskIcon();
    Refresh3DIcon();
    RefreshTrackingIcon();
    if (!Built || !Expanded()) return;
    for (UIParamItem* row : uiParams_) row->RefreshInPlace();
}

// The old editor is told it is being pooled before its pointer is replaced. For a prop that names
// no editor the pointer becomes null, which the other methods test for.
void UIPropItem::BuildEditor(const PropPtr& data) {
    if (editor_) editor_->OnPooled();
    editor_ = CreateEditor(data, this, ParamGroup());
}

UIpropEditor* UIPropItem::CreateEditor(const PropPtr& data, UIPropItem* propItem, Engine::SceneObject* parent) {
    if (!data || data->GetEditor().empty()) return nullptr;
    return UIpropEditor::Create(propItem, data, parent);
}

// Picks the widget template from the parameter's type. The first matching test wins, so a type
// that fits two of them takes the earlier template, and a null or unmatched parameter falls back
// to ParamList. The owner may be another kind of group; the row is then activated with a null prop
// item. Returns null when the pool yields no usable widget.
UIParamItem* UIPropItem::CreateParam(GroupContainer* owner, const ParamPtr& param, Engine::SceneObject* group,
                                     bool forcesync) {
    const char* path = PropTemplates::ParamList;
    const auto& context = OpenProject::Current().Context;
    BaseParam* p = param.get();
    if (!p) path = PropTemplates::ParamList;
    else if (dynamic_cast<ConstParam*>(p)) path = PropTemplates::ParamConst;
    else if (dynamic_cast<PPath*>(p))
        path = context && context->IsParamEditor() ? PropTemplates::ParamAnim : PropTemplates::ParamShapePath;
    else if (dynamic_cast<PGrid*>(p) || dynamic_cast<AnimParam*>(p)) path = PropTemplates::ParamAnim;
    Engine::SceneObject* o = Engine::UI::UiPool::Get(path, group);
    auto* row = o ? o->GetComponent<UIParamItem>() : nullptr;
    if (!row) return nullptr;
    row->List = nullptr; // a top-level row (a pooled row may have sat in a list)
    row->SetOwnerGroup(owner);
    Engine::UI::RectOf(o)->SetLocalScale(glm::vec2(1.0f));
    o->SetActive(true);
    row->Activate(param, dynamic_cast<UIPropItem*>(owner), forcesync);
    row->Select(false);
    return row;
}

// Prepares a row much as CreateParam does, but with the path template fixed by the caller's choice
// of method instead of derived from the parameter's type.
UIParamItem* UIPropItem::CreateExportPathParam(GroupContainer* owner, const ParamPtr& param, Engine::SceneObject* group,
                                               bool forcesync) {
    Engine::SceneObject* o = Engine::UI::UiPool::Get(PropTemplates::ParamPath, group);
    auto* row = o ? o->GetComponent<UIParamItem>() : nullptr;
    if (!row) return nullptr;
    row->SetOwnerGroup(owner);
    Engine::UI::RectOf(o)->SetLocalScale(glm::vec2(1.0f));
    row->Activate(param, dynamic_cast<UIPropItem*>(owner), forcesync);
    row->Select(false);
    return row;
}

// Looks inside a list row before comparing the row itself, so a parameter nested in a list yields
// its own inner row. Null means that no built row shows it.
UIParamItem* UIPropItem::FindParam(const ParamPtr& param) const {
    for (UIParamItem* row : uiParams_) {
        if (auto* list = dynamic_cast<UIParamItemList*>(row); list && dynamic_cast<PList*>(row->Param.get()))
            if (UIParamItem* inner = list->FindParam(param)) return inner;
        if (row->Param == param) return row;
    }
    return nullptr;
}

float UIPropItem::GetShrinkSize() const {
    return type_ == EType::Prop ? PropTemplates::HeaderHeight() : PropTemplates::ParamHeight();
}

// Height of the open row. An open menu is measured first, since the parameter rows are hidden
// behind it: a header of 40, a page header of 30 and a list of 200 give 270. Otherwise the header
// is added to the content height of the row list, which counts as 0 when there is no such list.
float UIPropItem::GetExpandSize() const {
    if (type_ != EType::Prop) return PropTemplates::ParamHeight();
    const float header = PropTemplates::HeaderHeight();
    if (umenu_) {
        // The embedded explorer's header, then the list its page needs.
        const auto& page = umenu_->CurrentPage();
        const float explorerHeader = page && page->ShowHeader ? page->Height() : 0.0f;
        return header + explorerHeader + umenu_->GetHeight();
    }
    if (!uiParams_.empty() || editor_) {
        const RowList* rows = Group ? Group->Owner()->GetComponent<RowList>() : nullptr;
        return header + (rows ? rows->ContentHeight() : 0.0f);
    }
    // While the rows are being built they ask for the size before any is in the list.
    if (Built) Engine::Log::Warning("prop uiparam not inited!");
    return header;
}

void UIPropItem::Refresh() {
    if (MenuIcon) {
        MenuIcon->SetState(UIIcon::EState::Normal);
        MenuIcon->SetEnabled(umenu_ != nullptr);
    }
    fitHeight();
    RefreshText();
    if (MenuIcon) MenuIcon->Owner()->SetActive(Selected && !IsKind(Data.get(), "DataProjectSetting"));
    const UIStyle& style = UIStyle::Instance();
    if (AddBkg) AddBkg->color = style.Front(0);
    if (ExportBkg) ExportBkg->color = style.Front(0);
    for (Engine::UI::Image* i : {AddIcon, ExportIcon})
        if (i) i->color = style.Bkg(0);
    if (ExportText) ExportText->color = style.Bkg(0);
    // Sent last, when fitHeight has already set the new size, so the surrounding list lays out
    // with the current height.
    RowList::RowChanged(Owner());
}

// Sets the height for the present state and, while expanded, shows either the parameter rows or
// the menu. A collapsed row keeps its group's visibility here; OnExpand hides it. Also runs from
// the row list's layout callback, which is how a growing parameter row reaches the prop row.
void UIPropItem::fitHeight() {
    if (!Bkg) return;
    Engine::UI::RectTransform* r = Rect();
    r->SetSizeDelta({r->SizeDelta().x, Expanded() ? GetExpandSize() : GetShrinkSize()});
    // An open menu or preset page takes the place of the parameter rows: the row is only as high
    // as the page, so rows left shown would draw over the rows that follow.
    if (Engine::SceneObject* g = ParamGroup(); g && Expanded()) g->SetActive(umenu_ == nullptr);
}

void UIPropItem::RefreshText() {
    if (!Expanded()) return;
    for (UIParamItem* row : uiParams_) row->RefreshText();
    RefreshEditor();
}

void UIPropItem::RefreshEditor() {
    if (!editor_) return;
    editor_->Refresh();
    RefreshTrackingIcon();
}

// Moves the time marker of the embedded editor only; the parameter rows have their own markers,
// which are not touched here.
void UIPropItem::UpdateIndicatorPos(float p) {
    if (editor_) editor_->UpdateIndicatorPos(p);
}

void UIPropItem::OnScrolled() {
    if (editor_) editor_->Refresh();
}

void UIPropItem::RefreshInstance() { Instance = UIPropItemInstance::CreateInstance(this, Data); }

void UIPropItem::RefreshHideIcon() {
    if (Data && HideClose) HideClose->Owner()->SetActive(Data->Hided);
}

// Hides the icon first, so each early return leaves it hidden. For a prop with a mask it also
// writes the title again, with the mask suffix while the mask is chosen for display.
void UIPropItem::RefreshMaskIcon() {
    if (!MaskIcon) return;
    MaskIcon->Owner()->SetActive(false);
    if (!Data || !Data->HasMask()) return;
    MaskIcon->Owner()->SetActive(true);
    MaskIcon->SetState(UIIcon::EState::Normal);
    MaskIcon->SetEnabled(Data->UseMask);
    if (Text)
        Text->SetText(Data->ShowMask ? Data->GetName() + "(" + Extension::LocString("_mask") + ")" : Data->GetName());
}

// Shown only for a transform on a layer that allows 3D. It is lit when the prop enables 3D or the
// layer forces it, and the title then gains "(3D)".
void UIPropItem::Refresh3DIcon() {
    if (!ThreeDIcon) return;
    ThreeDIcon->Owner()->SetActive(false);
    auto* trans = dynamic_cast<DataTransform*>(Data.get());
    if (!trans || !Node || !Node->Can3DTrans()) return;
    const bool on = trans->Enable3D || Node->Force3D();
    ThreeDIcon->Owner()->SetActive(true);
    ThreeDIcon->SetState(UIIcon::EState::Normal);
    ThreeDIcon->SetEnabled(on);
    if (Text) Text->SetText(on ? Data->GetName() + "(3D)" : Data->GetName());
}

void UIPropItem::RefreshTrackingIcon() {
    if (!TrackingIcon) return;
    TrackingIcon->Owner()->SetActive(false);
    auto* settings = dynamic_cast<Quorvel::Data::Data3DSettings*>(Data.get());
    // A record without motion does not count as tracked; 3D settings qualify through their own
    // SfmData instead.
    if (DataTracking* t = TrackingData(); (t && !t->Motion.empty()) || (settings && settings->SfmData)) {
        TrackingIcon->Owner()->SetActive(true);
        TrackingIcon->SetState(UIIcon::EState::Normal);
        TrackingIcon->SetEnabled(true);
    }
}

void UIPropItem::DoEnter() {
    if (Instance) Instance->DoEnter();
    if (editor_) editor_->DoEnter();
}

void UIPropItem::DoExit() {
    if (Instance) Instance->DoExit();
    if (editor_) editor_->DoExit();
}

// Returns whether a menu was open. The height is not adjusted here, so a caller that keeps the row
// expanded has to call Refresh, which also brings the parameter rows back.
bool UIPropItem::DestroyMenu() {
    if (!umenu_) return false;
    umenu_->Destroy();
    umenu_ = nullptr;
    if (MenuContainer) MenuContainer->Owner()->SetActive(false);
    return true;
}

// DoExit has to reach the old instance before RefreshInstance replaces it, or that instance would
// not learn that it was left.
void UIPropItem::rebindInstance() {
    if (Instance) Instance->DoExit();
    RefreshInstance();
    if (Instance) Instance->DoEnter();
}

// Gives back all that the row borrowed from the pool and clears the pointers to it, so that the
// widget can be used again without touching rows or an editor that now belong to others.
void UIPropItem::OnRelease() {
    for (UIParamItem* row : uiParams_) row->OnPooled();
    uiParams_.clear();
    if (Engine::SceneObject* g = ParamGroup()) Engine::UI::UiPool::DestroyAllChildren(g);
    if (editor_) editor_->OnPooled();
    editor_ = nullptr;
    listAdd_ = nullptr;
    DestroyMenu();
}

void UIPropItem::OnDisable() {
    GroupContainer::OnDisable();
    // Release needs the object, so it runs before the pointer is dropped. Afterwards Instance is
    // null until RefreshInstance makes a new one, which is why its users test it first.
    if (Instance) Instance->Release();
    Instance.reset();
}

} // namespace Quorvel::UI
