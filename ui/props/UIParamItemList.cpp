#include "ui/props/UIParamItemList.h"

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
#include "ops/DataUpdater.h"
#include "ops/EditorHooks.h"
#include "ui/props/ParamLookup.h"
#include "ui/props/PropKinds.h"
#include "ui/props/PropLinks.h"
#include "ui/props/PropTemplates.h"
#include "ui/props/UIParamItemListAdd.h"
#include "ui/props/UIPropItem.h"
#include "ui/shell/panels/UIWarningBox.h"
#include "ui/shell/UIStyle.h"

#include <algorithm>

namespace Quorvel::UI {

using namespace Data;

namespace {

Logic::Node* NodeOf(const BaseParam* p) { return p ? dynamic_cast<Logic::Node*>(p->Node()) : nullptr; }

void Redraw(const BaseParam* p) {
    const auto& context = OpenProject::Current().Context;
    if (Logic::Node* node = NodeOf(p); node && !(context && context->IsBatchExporting())) node->Draw(-1, true);
}

bool ExportEditorShowing() {
    const auto& context = OpenProject::Current().Context;
    return context && context->UIState() == EUIState::Export;
}

} // namespace

void UIParamItemList::Activate(ParamPtr param, UIPropItem* prop, bool forcesync) {
    UIParamItem::Activate(std::move(param), prop, forcesync);
    _list = std::dynamic_pointer_cast<PList>(Param);
    if (DeleteBtn) DeleteBtn->SetActive(_list && _list->DynamicChild);
    if (HelpBtn) HelpBtn->SetActive(_list && !_list->HelpURL.empty());
    const float h = PropTemplates::ParamHeight();
    if (Header) {
        Engine::UI::RectTransform* r = Engine::UI::RectOf(Header);
        r->SetSizeDelta({r->SizeDelta().x, 0.7f * h});
    }
    if (Group) {
        Engine::UI::RectTransform* r = Engine::UI::RectOf(Group);
        r->SetOffsetMax({r->OffsetMax().x, -0.7f * h});
        r->SetOffsetMin({r->OffsetMin().x, 0});
    }
    for (Engine::UI::Image* f : Fronts) f->color = UIStyle::Instance().Front(0);
    Engine::Handle<UIParamItemList> self(this);
    _resetCB = MakeValueChanged([self](const std::string& name, EDataChange change) {
        if (UIParamItemList* row = self.Get()) row->OnListReset(name, change);
    });
    buildChildren();
    if (Group) Group->SetActive(false);
    Expand(Expanded());
    RefreshEnable();
    RefreshTitle();
    if (Icon) {
        Icon->SetIcon(_list && !_list->Icon.empty() ? "SVG/" + _list->Icon : "SVG/expand");
        if (_list && _list->Icon == "qr_code") Icon->color = glm::vec4(1.0f);
    }
    for (UIParamItem* row : _uiParams) row->RefreshText();
}

void UIParamItemList::buildChildren() {
    _uiParams.clear();
    _listAdd = nullptr;
    if (!_list || !Group) return;
    for (size_t i = 0; i < _list->List.size(); ++i) {
        const auto& child = _list->List[i];
        if (!child) continue;
        for (BaseParam* dep : {static_cast<BaseParam*>(child->VisibilityDependBool()),
                               static_cast<BaseParam*>(child->VisibilityDependEnum())}) {
            if (!dep) continue;
            dep->SetOnValueChanged(_resetCB);
            _watched.push_back(SharedParam(dep));
        }
        if (!child->IsVisibleInUI() || child->HideInUI) continue;
        if (child->Name == "_audio_sample_rate" && IsKind(child->Prop, "DataProjectSetting") && ExportEditorShowing())
            continue;
        if (i == 2 && _list->Name == "_more" && IsKind(_list->Prop, "DataTransform")) {
            if (Engine::SceneObject* o = Engine::UI::UiPool::Get(PropTemplates::WarningBox, Group))
                if (auto* box = o->GetComponent<UIWarningBox>()) {
                    box->List = this;
                    box->Activate2(Extension::LocString("_trans_motion_tile_tip"), 80, UIWarningBox::Type::Info);
                    _uiParams.push_back(box);
                }
        }
        if (UIParamItem* row = CreateSubParam(child)) _uiParams.push_back(row);
    }
    if (_list->DynamicOwner)
        if (Engine::SceneObject* o = Engine::UI::UiPool::Get(PropTemplates::ParamListAdd, Group)) {
            _listAdd = o->GetComponent<UIParamItemListAdd>();
            const std::shared_ptr<PList> list = _list;
            _listAdd->Activate("_new_animation", [list] {
                if (!list->Prop) return;
                list->Prop->OnNewDynamicList();
                Ops::EditorHooks::Get().ResetUI(OpenProject::Current().Context, false);
                if (Logic::Node* node = NodeOf(list.get())) node->Draw(-1, true);
            });
        }
}

UIParamItem* UIParamItemList::CreateSubParam(const ParamPtr& param) {
    BaseParam* p = param.get();
    const char* path = PropTemplates::ParamAnim;
    if (dynamic_cast<ConstParam*>(p)) path = PropTemplates::ParamConst;
    else if (dynamic_cast<PPath*>(p)) path = PropTemplates::ParamShapePath;
    else if (dynamic_cast<PGrid*>(p)) path = PropTemplates::ParamAnim;
    else if (dynamic_cast<PList*>(p)) path = PropTemplates::ParamList;
    Engine::SceneObject* o = Engine::UI::UiPool::Get(path, Group);
    auto* row = o ? o->GetComponent<UIParamItem>() : nullptr;
    if (!row) return nullptr;
    row->List = this;
    row->SetOwnerGroup(OwnerGroup());
    Engine::UI::RectOf(o)->SetLocalScale(glm::vec2(1.0f));
    o->SetActive(true);
    row->Activate(param, _prop, false);
    row->Select(false);
    return row;
}

void UIParamItemList::releaseChildren() {
    for (UIParamItem* row : _uiParams) {
        Engine::UI::UiPool::Destroy(row->Owner());
        row->OnPooled();
    }
    _uiParams.clear();
    if (_listAdd) Engine::UI::UiPool::Destroy(_listAdd->Owner());
    _listAdd = nullptr;
}

void UIParamItemList::OnListReset(const std::string&, EDataChange change) {
    if (change != EDataChange::Set || !Group || !_list) return;
    releaseChildren();
    buildChildren();
    Expand(Expanded());
    RefreshEnable();
    RefreshTitle();
}

void UIParamItemList::OnPooled() {
    releaseChildren();
    // A pooled row must not react to the parameters it showed.
    for (const auto& weak : _watched)
        if (auto dep = weak.lock()) {
            auto& cbs = dep->OnValueChanged;
            cbs.erase(std::remove(cbs.begin(), cbs.end(), _resetCB), cbs.end());
        }
    _watched.clear();
    _resetCB.reset();
    if (DeleteBtn) DeleteBtn->SetActive(false);
    if (HelpBtn) HelpBtn->SetActive(false);
}

float UIParamItemList::GetHeight() {
    float h = 0.7f * PropTemplates::ParamHeight() + 5;
    if (!Expanded()) return h;
    for (UIParamItem* row : _uiParams) h += row->GetHeight();
    if (_list && _list->DynamicOwner) h += UIParamItemListAdd::Height;
    return h;
}

void UIParamItemList::Expand(bool flag) {
    for (UIParamItem* row : _uiParams) row->Expand(row->Expanded());
    if (Group) Group->SetActive(flag);
    SetHeight(GetHeight());
    if (Icon && _list && _list->Icon.empty()) Engine::UI::RectOf(Icon->Owner())->SetLocalZRotation(flag ? 90.0f : 0.0f);
    if (Bkg) Bkg->color = UIStyle::Instance().Bkg(flag ? 3 : 2);
    if (List) List->Refresh();
    else if (_prop) _prop->Refresh();
}

void UIParamItemList::Refresh() {
    SetHeight(GetHeight());
    if (auto* up = dynamic_cast<UIParamItemList*>(List); up && up != this) up->Refresh();
    else if (_prop) _prop->Refresh(); // the top of the chain: the prop row re-lays itself out
}

void UIParamItemList::Highlight(bool flag, bool recenter, float fade, float delay, EHighlight type) {
    for (UIParamItem* row : _uiParams) row->Highlight(flag, recenter, fade, delay, type);
}

void UIParamItemList::UpdateIndicatorPos(float p) {
    for (UIParamItem* row : _uiParams) row->UpdateIndicatorPos(p);
}
void UIParamItemList::ShowPlayIndicatorPos(bool active, float p) {
    for (UIParamItem* row : _uiParams) row->ShowPlayIndicatorPos(active, p);
}
void UIParamItemList::SyncScroll(glm::vec2 normPos) {
    if (!Expanded()) return;
    for (UIParamItem* row : _uiParams) row->SyncScroll(normPos);
}
void UIParamItemList::ResetKeyFrames() {
    for (UIParamItem* row : _uiParams) row->ResetKeyFrames();
}
void UIParamItemList::RefreshKeyFrames() {
    for (UIParamItem* row : _uiParams) row->RefreshKeyFrames();
}
void UIParamItemList::SortKeyFrames() {
    for (UIParamItem* row : _uiParams) row->SortKeyFrames();
}

void UIParamItemList::RefreshText() {
    if (Expanded())
        for (UIParamItem* row : _uiParams) row->RefreshText();
    RefreshEnable();
}

UIParamItem* UIParamItemList::FindParam(const ParamPtr& param) const {
    for (UIParamItem* row : _uiParams)
        if (row->Param == param) return row;
    return nullptr;
}

void UIParamItemList::RefreshEnable() {
    if (!_list || !EnableBtn) return;
    const UIStyle& style = UIStyle::Instance();
    auto show = [&](bool on) {
        EnableBtn->SetActive(true);
        if (EnableCheck) EnableCheck->Owner()->SetActive(on);
        if (EnableFrame) EnableFrame->color = on ? style.FrameColor1() : style.Front(0);
    };
    if (_list->DynamicChild) {
        show(_list->DynamicChildEnabled);
        return;
    }
    if (_list->EnableParamName.empty()) EnableBtn->SetActive(false);
    else show(_list->Enabled());
    if (HelpBtn) HelpBtn->SetActive(!_list->HelpURL.empty());
}

void UIParamItemList::RefreshTitle() {
    if (!_list || !Label) return;
    const std::string key = Extension::LocString(_list->Name);
    if (!_list->EnableParamName.empty()) {
        bool on = false;
        if (auto b = _list->Get<PBool>(_list->EnableParamName)) on = b->Boolean();
        else if (auto c = _list->Get<PBoolConst>(_list->EnableParamName)) on = c->Boolean();
        Label->SetText(key + " (" + Extension::LocString(on ? "_on" : "_off") + ")");
    } else if (!_list->EnumParamName.empty()) {
        if (auto e = _list->Get<PEnum>(_list->EnumParamName)) Label->SetText(key + " (" + e->ToUIString() + ")");
    }
}

void UIParamItemList::OnClickEnableBtn() {
    if (!_list) return;
    const auto& context = OpenProject::Current().Context;
    if (_list->DynamicChild) {
        _list->DynamicChildEnabled = !_list->DynamicChildEnabled;
        if (!(context && context->IsBatchExporting()))
            if (Logic::Node* node = NodeOf(_list.get())) node->Draw(-1, true);
        Ops::EditorHooks::Get().ClearFrameCache();
        RefreshEnable();
        return;
    }
    std::shared_ptr<BaseParam> sw;
    for (const auto& c : _list->List)
        if (c && c->Name == _list->EnableParamName) sw = c;
    if (!sw) return;
    Engine::Handle<UIParamItemList> self(this);
    const std::shared_ptr<PList> list = _list;
    Ops::DataUpdater::Main().UpdateParamImmediately(
        sw,
        [sw, list, self] {
            sw->Set(list->Enabled() ? 0.0f : 1.0f, true);
            Redraw(list.get());
            if (UIParamItemList* row = self.Get()) row->RefreshEnable();
            Ops::EditorHooks::Get().RefreshTool(-1);
        },
        false, true);
}

void UIParamItemList::OnDeleteDynamic() {
    if (!_list || !_list->Prop) return;
    const std::shared_ptr<PList> list = _list;
    list->Prop->OnDeleteDynamicList(*list);
    Ops::EditorHooks::Get().ResetUI(OpenProject::Current().Context, true);
    if (Logic::Node* node = NodeOf(list.get())) node->Draw(-1, true);
}

void UIParamItemList::OnHelpLink() {
    if (_list) PropLinks::OpenKey(_list->HelpURL);
}

} // namespace Quorvel::UI
