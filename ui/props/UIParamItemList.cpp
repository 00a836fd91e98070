/*
 * Turns a PList into pooled rows and keeps them in step with it. Activate binds the list, creates
 * the shared change callback, and only then builds the children, because building registers that
 * callback on the parameters that decide their visibility. A Set change on one of those returns
 * the rows to the pool, builds them afresh and reapplies expansion, toggle and title. Clicks on
 * the toggle, delete and add buttons change the model first and then ask the owning node to
 * redraw. OnPooled undoes the registrations, so it has to run before the row serves another list.
 */
#include "ui/props/UIParamItemList.h"

#include "ui/hooks/EditorEvents.h"
#include "ui/props/ParamEdit.h"

#include "core/Context.h"
#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiPool.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/params/ConstParams.h"
#include "model/params/NData.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PGrid.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"
#include "model/playback/Playback.h"
#include "model/playback/PlaybackServices.h"
#include "ui/props/ParamLookup.h"
#include "ui/props/PropKinds.h"
#include "ui/props/PropLinks.h"
#include "ui/props/PropTemplates.h"
#include "ui/props/UIParamItemListAdd.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIWarningBox.h"
#include "ui/kit/UIStyle.h"

#include <algorithm>

namespace Quorvel::UI {

using namespace Data;

namespace {


// Null-tolerant: a missing parameter or node does nothing. A missing context counts as not
// exporting, so the node is still drawn; only a running batch export suppresses it.
void Redraw(const BaseParam* p) {
    const auto& context = OpenProject::Current().Context;
    if (Logic::Node* node = p ? p->Layer() : nullptr; node && !(context && context->IsBatchExporting()))
        node->Draw(-1, true);
}

bool ExportEditorShowing() {
    const auto& context = OpenProject::Current().Context;
    return context && context->UIState() == EUIState::Export;
}

} // namespace

void UIParamItemList::Activate(ParamPtr param, UIPropItem* prop, bool forcesync) {
    UIParamItem::Activate(std::move(param), prop, forcesync);
    list_ = std::dynamic_pointer_cast<PList>(Param);
    if (DeleteBtn) DeleteBtn->SetActive(list_ && list_->DynamicChild);
    if (HelpBtn) HelpBtn->SetActive(list_ && !list_->HelpURL.empty());
    placeTitle(PropTemplates::ParamHeight());
    // The callback is stored on parameters that can outlive this row, so it holds a handle and
    // checks it on each call instead of capturing this.
    Engine::Handle<UIParamItemList> self(this);
    resetCB_ = MakeValueChanged([self](const std::string& name, EDataChange change) {
        if (UIParamItemList* row = self.Get()) row->OnListReset(name, change);
    });
    buildChildren();
    if (Group) Group->SetActive(false);
    Expand(Expanded());
    RefreshEnable();
    RefreshTitle();
    if (Icon) {
        // A list with its own icon, say "qr_code", loads "SVG/qr_code"; an empty name falls back
        // to the expand arrow.
        Icon->SetIcon(list_ && !list_->Icon.empty() ? "SVG/" + list_->Icon : "SVG/expand");
        if (list_ && list_->Icon == "qr_code") Icon->color = glm::vec4(1.0f);
    }
    for (UIParamItem* row : uiParams_) row->RefreshText();
}

void UIParamItemList::buildChildren() {
    uiParams_.clear();
    listAdd_ = nullptr;
    if (!list_ || !Group) return;
    for (size_t i = 0; i < list_->List.size(); ++i) {
        const auto& child = list_->List[i];
        if (!child) continue;
        // Registration comes before the visibility test below. A child that is hidden now still
        // has its switch watched, so flipping that switch can bring its row in.
        for (BaseParam* dep : {static_cast<BaseParam*>(child->VisibilityDependBool()),
                               static_cast<BaseParam*>(child->VisibilityDependEnum())}) {
            if (!dep) continue;
            dep->SetOnValueChanged(resetCB_);
            watched_.push_back(SharedParam(dep));
        }
        if (!child->IsVisibleInUI() || child->HideInUI) continue;
        if (child->Name == "_audio_sample_rate" && IsKind(child->Prop, "DataProjectSetting") && ExportEditorShowing())
            continue;
        // The index counts entries of the list, not rows shown. The tip sits directly above the
        // row of the third entry and is left out when that entry was skipped as hidden.
        if (i == 2 && list_->Name == "_more" && IsKind(list_->Prop, "DataTransform")) {
            if (Engine::SceneObject* o = Engine::UI::UiPool::Get(PropTemplates::WarningBox, Group))
                if (auto* box = o->GetComponent<UIWarningBox>()) {
                    box->List = this;
                    box->Activate2(Extension::LocString("_trans_motion_tile_tip"), 80, UIWarningBox::Type::Info);
                    uiParams_.push_back(box);
                }
        }
        if (UIParamItem* row = CreateSubParam(child)) uiParams_.push_back(row);
    }
    // The add row is kept in listAdd_ and not in uiParams_, so loops over the child rows don't
    // reach it and releaseChildren has to return it separately.
    if (list_->DynamicOwner)
        if (Engine::SceneObject* o = Engine::UI::UiPool::Get(PropTemplates::ParamListAdd, Group)) {
            listAdd_ = o->GetComponent<UIParamItemListAdd>();
            // The click action captures the list, not the row, so it stays valid whatever happens
            // to this row while the new entry is being added.
            const std::shared_ptr<PList> list = list_;
            listAdd_->Activate("_new_animation", [list] {
                if (!list->Prop) return;
                list->Prop->OnNewDynamicList();
                EditorEvents::RaiseEdited(OpenProject::Current().Context, false);
                if (Logic::Node* node = list->Layer()) node->Draw(-1, true);
            });
        }
}

UIParamItem* UIParamItemList::CreateSubParam(const ParamPtr& param) {
    BaseParam* p = param.get();
    const char* path = PropTemplates::ParamAnim;
    // The first matching test wins, and a parameter that matches none keeps the animatable
    // template set above.
    if (dynamic_cast<ConstParam*>(p)) path = PropTemplates::ParamConst;
    else if (dynamic_cast<PPath*>(p)) path = PropTemplates::ParamShapePath;
    else if (dynamic_cast<PGrid*>(p)) path = PropTemplates::ParamAnim;
    else if (dynamic_cast<PList*>(p)) path = PropTemplates::ParamList;
    return makeSubRow(path, Group, this, param);
}

void UIParamItemList::releaseChildren() {
    releaseSubRows(uiParams_);
    if (listAdd_) Engine::UI::UiPool::Destroy(listAdd_->Owner());
    listAdd_ = nullptr;
}

void UIParamItemList::OnListReset(const std::string&, EDataChange change) {
    if (change != EDataChange::Set || !Group || !list_) return;
    // Must precede buildChildren, which clears uiParams_ and listAdd_ without giving their rows
    // back to the pool.
    releaseChildren();
    buildChildren();
    Expand(Expanded());
    RefreshEnable();
    RefreshTitle();
}

void UIParamItemList::OnPooled() {
    releaseChildren();
    // A pooled row must not react to the parameters it showed.
    for (const auto& weak : watched_)
        if (auto dep = weak.lock()) {
            // Removes every copy of the callback, so a parameter listed several times in watched_
            // is handled. The match is against resetCB_, which therefore may be reset only after
            // this loop.
            auto& cbs = dep->OnValueChanged;
            cbs.erase(std::remove(cbs.begin(), cbs.end(), resetCB_), cbs.end());
        }
    watched_.clear();
    resetCB_.reset();
    if (DeleteBtn) DeleteBtn->SetActive(false);
    if (HelpBtn) HelpBtn->SetActive(false);
}

// Only the default expand arrow turns; a list with its own icon keeps it upright.
void UIParamItemList::Expand(bool flag) { expandInner(flag, list_ && list_->Icon.empty()); }

void UIParamItemList::RefreshInPlace() {
    UIParamItemNested::RefreshInPlace();
    RefreshEnable();
    RefreshTitle();
}

void UIParamItemList::RefreshText() {
    UIParamItemNested::RefreshText();
    RefreshEnable();
}

UIParamItem* UIParamItemList::FindParam(const ParamPtr& param) const {
    for (UIParamItem* row : uiParams_)
        if (row->Param == param) return row;
    return nullptr;
}

void UIParamItemList::RefreshEnable() {
    if (!list_ || !EnableBtn) return;
    const UIStyle& style = UIStyle::Instance();
    auto show = [&](bool on) {
        EnableBtn->SetActive(true);
        if (EnableCheck) EnableCheck->Owner()->SetActive(on);
        if (EnableFrame) EnableFrame->color = on ? style.FrameColor1() : style.Front(0);
    };
    // A dynamic child carries its on/off state in its own flag, which takes precedence over any
    // named enable parameter.
    if (list_->DynamicChild) {
        show(list_->DynamicChildEnabled);
        return;
    }
    if (list_->EnableParamName.empty()) EnableBtn->SetActive(false);
    else show(list_->Enabled());
    if (HelpBtn) HelpBtn->SetActive(!list_->HelpURL.empty());
}

void UIParamItemList::RefreshTitle() {
    if (!list_ || !Label) return;
    const std::string key = Extension::LocString(list_->Name);
    // The enable state wins over the enum choice, giving the localized name followed by the "_on"
    // or "_off" text in brackets. With neither name set, or when the enum isn't found, the label
    // is left as it was.
    if (!list_->EnableParamName.empty()) {
        Label->SetText(key + " (" + Extension::LocString(list_->Enabled() ? "_on" : "_off") + ")");
    } else if (!list_->EnumParamName.empty()) {
        if (auto e = list_->Get<PEnum>(list_->EnumParamName)) Label->SetText(key + " (" + e->ToUIString() + ")");
    }
}

void UIParamItemList::OnClickEnableBtn() {
    if (!list_) return;
    const auto& context = OpenProject::Current().Context;
    // This flag is a plain field and not a parameter, so it is flipped directly, without
    // ParamEdit, and the redraw and refresh are done here.
    if (list_->DynamicChild) {
        list_->DynamicChildEnabled = !list_->DynamicChildEnabled;
        if (!(context && context->IsBatchExporting()))
            if (Logic::Node* node = list_->Layer()) node->Draw(-1, true);
        Logic::Playback::ClearFrameCache();
        RefreshEnable();
        return;
    }
    std::shared_ptr<BaseParam> sw;
    for (const auto& c : list_->List)
        if (c && c->Name == list_->EnableParamName) sw = c;
    // With no child of that name there is nothing to switch, and the click is ignored.
    if (!sw) return;
    Engine::Handle<UIParamItemList> self(this);
    const std::shared_ptr<PList> list = list_;
    // The edit owns the switch and the list through shared pointers but reaches the row through a
    // handle, since setting the value can trigger callbacks that rebuild rows. Enabled() is read
    // when the edit runs: an enabled list writes 0, a disabled one 1.
    ParamEdit::Apply(sw, [sw, list, self] {
        sw->Set(list->Enabled() ? 0.0f : 1.0f, true);
        Redraw(list.get());
        if (UIParamItemList* row = self.Get()) row->RefreshEnable();
        Logic::PlaybackServices::Get().RefreshTool(-1.0f);
    });
}

void UIParamItemList::OnDeleteDynamic() {
    if (!list_ || !list_->Prop) return;
    // The local copy keeps the list alive for the Layer() call below, even if deleting it makes
    // its owner or this row let go of it.
    const std::shared_ptr<PList> list = list_;
    list->Prop->OnDeleteDynamicList(*list);
    EditorEvents::RaiseEdited(OpenProject::Current().Context, true);
    if (Logic::Node* node = list->Layer()) node->Draw(-1, true);
}

void UIParamItemList::OnHelpLink() {
    if (list_) PropLinks::OpenKey(list_->HelpURL);
}

} // namespace Quorvel::UI
