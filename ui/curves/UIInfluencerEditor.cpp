/*
 * Edits the settings of one of two effects, Band or Wiggle, on a parameter or on one member of a
 * group. Activate switches the effect on and picks a header value, OnSelectParam turns that value
 * into an index, and ResetParams builds the rows for the member at that index and hooks callbacks
 * to its settings. Those callbacks copy changes to the other members while the group is in sync,
 * and rebuild the rows when a switch changes which settings apply. Type and param_ have to be set
 * before setFlag or ResetParams runs, since both read them.
 */
#include "ui/curves/UIInfluencerEditor.h"

#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/playback/Playback.h"
#include "ui/curves/CurveWidgets.h"
#include "ui/curves/UIBands.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/curves/UIParamHeader.h"
#include "ui/kit/UIStyle.h"
#include "ui/hooks/EditorEvents.h"

namespace Quorvel::UI {

using Data::AnimParam;
using Data::GroupParam;
using Engine::UI::RectOf;

namespace {
constexpr float kBandsHeight = 120.0f;

// The settings accessors return raw pointers while a row needs shared ownership, so the owner is
// found again by address. A null pointer gives null, which addRow ignores, so callers need not
// check for a setting the parameter lacks.
std::shared_ptr<Data::BaseParam> Nested(const AnimParam& p, const Data::BaseParam* raw) {
    for (const auto& n : p.NestedParams)
        if (n.get() == raw) return n;
    return nullptr;
}
} // namespace

UIInfluencerEditor* UIInfluencerEditor::Create(Engine::SceneObject* parent) {
    Engine::SceneObject* o = Engine::UI::CreateUiObject("InfluencerEditor", parent);
    RectOf(o)->StretchToParent();
    auto* e = o->AddComponent<UIInfluencerEditor>();
    e->Parent = o;
    e->ParamGroup = Engine::UI::CreateUiObject("ParamGroup", o);
    RectOf(e->ParamGroup)->StretchToParent();
    e->Bands = UIBands::Create(e->ParamGroup);
    // Position and anchors given here are temporary: layoutRows puts the button under the last
    // row.
    e->Button = CurveWidgets::TextButton(e->ParamGroup, "TurnOff", "_influence_turn_off", 0.0f, 200.0f,
                                         [e] { e->OnCancel(); });
    o->SetActive(false);
    return e;
}

void UIInfluencerEditor::Activate(EType type, const std::shared_ptr<AnimParam>& param, UIParamEditor* owner) {
    Type = type;
    owner_ = owner;
    Parent->SetActive(true);
    header_ = UIParamHeader::Replace(header_, param, Parent, owner, param->Expanded);
    param_ = param;
    // Forgets the shown index so that OnSelectParam does not return early when the new parameter
    // opens on the same one.
    curSelectIndex_ = -1;
    setFlag(true);
    Logic::Playback::ClearFrameCache();
    for (UIHeaderValue* v : header_->Values) v->OnSelect = [this](UIHeaderValue* c) { OnSelectParam(c); };
    // The last index is kept from one parameter to the next: after the third value of a group, a
    // parameter with a single value falls back to 0.
    if (lastIndex_ >= static_cast<int>(header_->Values.size())) lastIndex_ = 0;
    if (!header_->Values.empty()) OnSelectParam(header_->Values[static_cast<size_t>(lastIndex_)]);
}

// The switch is set on the parameter itself and, for a group, on each member too, so the whole
// group turns on or off together.
void UIInfluencerEditor::setFlag(bool on) {
    auto set = [&](AnimParam& p) { (Type == EType::Band ? p.BandEnabled : p.WiggleEnabled) = on; };
    set(*param_);
    if (auto* g = dynamic_cast<GroupParam*>(param_.get()))
        for (auto& c : g->Params) set(*c);
}

void UIInfluencerEditor::Deactivate() { Parent->SetActive(false); }

void UIInfluencerEditor::OnSelectParam(UIHeaderValue* control) {
    const auto& values = header_->Values;
    const int a = static_cast<int>(std::find(values.begin(), values.end(), control) - values.begin());
    // std::find returns the end for a control that is not among the current values, which gives an
    // index equal to the size.
    if (a >= static_cast<int>(values.size())) return;
    lastIndex_ = a;
    if (a == curSelectIndex_) return;
    curSelectIndex_ = a;
    const UIStyle& style = UIStyle::Instance();
    for (UIHeaderValue* v : values) {
        v->Bkg->color = style.Bkg(0);
        v->Text->color = style.PaletteColor(0);
    }
    control->Bkg->color = style.PaletteColor(6);
    control->Text->color = glm::vec4(1.0f);
    std::string name = param_->GetUIName();
    // Only a value that belongs to a group gets a suffix: the second member shows as the
    // parameter's name followed by ":Y".
    if (control->Param && control->Param->Group)
        name += a == 0 ? ":X" : a == 1 ? ":Y" : ":Z"; // the third component is Z
    header_->Name->SetText(name);
    ResetParams(a);
}

// Settings that are not an AnimParam, null included, get no row. Rows start collapsed.
void UIInfluencerEditor::addRow(const std::shared_ptr<Data::BaseParam>& setting) {
    auto anim = std::dynamic_pointer_cast<AnimParam>(setting);
    if (!anim) return;
    UIParamHeader* row = UIParamHeader::Create(anim, ParamGroup);
    row->Expand(false);
    Rows.push_back(row);
}

// Throws away the current rows and builds new ones for the given member. An index outside the
// group, or a parameter that is no group, selects the parameter as a whole.
void UIInfluencerEditor::ResetParams(int index) {
    setFlag(true);
    curSelectedParam_ = param_;
    if (auto* g = dynamic_cast<GroupParam*>(param_.get())) {
        if (index >= 0 && index < static_cast<int>(g->Params.size()))
            curSelectedParam_ = g->Params[static_cast<size_t>(index)];
        // The callback reads curSelectedParam_ when it runs, so it copies from the member selected
        // at that moment, not from the one selected now.
        g->OnSyncCB = [this] { SyncGroup(); };
    }
    for (UIParamHeader* r : Rows) UIParamHeader::Release(r);
    Rows.clear();
    EditorEvents::Get().StatusShowsParam.Invoke(curSelectedParam_->Path(),
                                                Extension::LocString(Type == EType::Band ? "_editor_spectrum"
                                                                                         : "_editor_wiggle"));
    AnimParam& p = *curSelectedParam_;
    // Replacing the token expires the weak pointers held by callbacks of an earlier build, which
    // then return at once. A callback left on a member that is no longer selected therefore cannot
    // copy its values over the others.
    token_ = std::make_shared<int>(0);
    const std::weak_ptr<int> alive = token_;
    // For changes that leave the rows as they are: the bands follow the new channel, but only
    // while they are visible.
    auto refresh = Data::MakeValueChanged([this, alive](const std::string&, Data::EDataChange change) {
        if (alive.expired() || change != Data::EDataChange::Set) return;
        if (Type == EType::Band && Parent->ActiveInHierarchy()) Bands->RefreshIndex();
        SyncGroup();
    });
    // For switches that decide which rows exist. The copy to the other members comes before the
    // rebuild.
    auto reset = Data::MakeValueChanged([this, alive](const std::string&, Data::EDataChange change) {
        if (alive.expired() || change != Data::EDataChange::Set) return;
        SyncGroup();
        ResetParams(curSelectIndex_);
    });
    // Unlike the two above, this one acts on every kind of change, not just on Set.
    auto sync = Data::MakeValueChanged([this, alive](const std::string&, Data::EDataChange) {
        if (!alive.expired()) SyncGroup();
    });
    auto bind = [&](Data::BaseParam* raw, const Data::ValueChangedCallback& cb) {
        if (raw) raw->SetOnValueChanged(cb);
    };
    if (Type == EType::Band) {
        Bands->Owner()->SetActive(true);
        Bands->Activate(curSelectedParam_, UIBands::BandCount);
        if (p.CanRandomBandChannel && p.BandRandomChannel()) {
            addRow(Nested(p, p.BandRandomChannel()));
            bind(p.BandRandomChannel(), reset);
            // A random channel makes the fixed one pointless, so its row appears only while the
            // switch is off; reset rebuilds the rows when the switch flips.
            if (!p.BandRandomChannel()->Boolean()) addRow(Nested(p, p.BandChannel()));
        } else {
            addRow(Nested(p, p.BandChannel()));
        }
        for (Data::BaseParam* s :
             std::initializer_list<Data::BaseParam*>{p.BandRange(), p.BandAmplitude(), p.BandAmpMult()})
            addRow(Nested(p, s));
        if (Data::PList* smooth = p.BandSmooth())
            for (const auto& child : smooth->List) {
                // Visibility is read at build time only, which is why the smoothing switch is
                // bound to reset: flipping it runs this filter again.
                if (!child->IsVisibleInUI()) continue;
                addRow(child);
                // The list's switch reads as the list: "Smoothing", not a bare "Enable".
                if (child.get() == p.BandSmoothEnabled() && !Rows.empty() && Rows.back()->Name)
                    Rows.back()->Name->SetText(smooth->GetUIName());
            }
        bind(p.BandChannel(), refresh);
        bind(p.BandSmoothEnabled(), reset);
        for (Data::BaseParam* s :
             std::initializer_list<Data::BaseParam*>{p.BandRange(), p.BandAmplitude(), p.BandAmpMult(),
                                                     p.BandDecrease(), p.BandDecreaseAcc()})
            bind(s, sync);
    } else {
        Bands->Owner()->SetActive(false);
        bool octaves = true;
        if (Data::PEnum* type = p.WiggleType()) {
            addRow(Nested(p, type));
            bind(type, reset); // the octave rows come and go with the type at once
            // Type value 1 leaves out the octave rows; a parameter without a type setting keeps
            // them.
            octaves = static_cast<int>(type->Value) != 1;
        }
        addRow(Nested(p, p.WiggleFreq()));
        addRow(Nested(p, p.WiggleAmp()));
        if (octaves) {
            addRow(Nested(p, p.WiggleOctaves()));
            addRow(Nested(p, p.WiggleAmpMult()));
        }
        if (p.WiggleSeed()) {
            addRow(Nested(p, p.WiggleSeed()));
            bind(p.WiggleSeed(), sync);
        }
        for (Data::BaseParam* s : std::initializer_list<Data::BaseParam*>{p.WiggleFreq(), p.WiggleAmp(),
                                                                          p.WiggleOctaves(), p.WiggleAmpMult()})
            bind(s, sync);
    }
    // Has to follow the row building, because positions are stacked from the heights of the
    // finished rows.
    layoutRows();
    RefreshText();
}

// Stacks everything downwards from the header, with y as the distance used so far and a gap of 2
// after each item. With a header of 40 the bands sit at -40 and the first row at -162; if that row
// is 30 high, y ends at 194 and the button lands at -204.
void UIInfluencerEditor::layoutRows() {
    float y = header_ ? header_->Height() : 0.0f;
    auto stack = [&](Engine::UI::RectTransform* r, float h) {
        r->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        r->SetPivot({0.5f, 1.0f});
        r->SetSizeDelta({0.0f, h});
        r->SetAnchoredPosition({0.0f, -y});
        y += h + 2.0f;
    };
    if (Bands->Owner()->ActiveSelf()) stack(Bands->Rect(), kBandsHeight);
    for (UIParamHeader* r : Rows) stack(r->Rect(), r->Height());
    Engine::UI::RectTransform* b = RectOf(Button->Owner());
    b->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    b->SetPivot({0.5f, 1.0f});
    b->SetAnchoredPosition({0.0f, -(y + 10.0f)});
    // Rows are added to the same parent after the button, so it is moved behind them in sibling
    // order after each rebuild.
    b->SetAsLastSibling();
}

// Copies the selected member's settings to the other members. Does nothing for a single parameter,
// for a group that is not in sync, or before a member has been selected.
void UIInfluencerEditor::SyncGroup() {
    auto* g = dynamic_cast<GroupParam*>(param_.get());
    if (!g || !g->Sync || !curSelectedParam_) return;
    const AnimParam& src = *curSelectedParam_;
    for (auto& c : g->Params) {
        if (c == curSelectedParam_) continue;
        // Either side may lack a setting; such a pair is skipped.
        auto copy = [](Data::BaseParam* from, Data::BaseParam* to) {
            if (from && to) from->AssignTo(*to);
        };
        if (Type == EType::Band) {
            copy(src.BandRange(), c->BandRange());
            copy(src.BandAmplitude(), c->BandAmplitude());
            copy(src.BandAmpMult(), c->BandAmpMult());
            copy(src.BandChannel(), c->BandChannel());
            copy(src.BandSmoothEnabled(), c->BandSmoothEnabled());
            // The two decrease values are copied only while smoothing is on; otherwise the other
            // members keep their own.
            if (auto* smooth = src.BandSmoothEnabled(); smooth && smooth->Boolean()) {
                copy(src.BandDecrease(), c->BandDecrease());
                copy(src.BandDecreaseAcc(), c->BandDecreaseAcc());
            }
        } else {
            copy(src.WiggleAmp(), c->WiggleAmp());
            copy(src.WiggleAmpMult(), c->WiggleAmpMult());
            copy(src.WiggleFreq(), c->WiggleFreq());
            copy(src.WiggleOctaves(), c->WiggleOctaves());
            copy(src.WiggleSeed(), c->WiggleSeed());
            copy(src.WiggleType(), c->WiggleType());
        }
    }
}

void UIInfluencerEditor::OnCancel() {
    if (!param_) return;
    // The effect is switched off before the panel closes, and the settings themselves are left as
    // they were, so turning it on again finds them.
    setFlag(false);
    if (UIParamEditor* panel = UIParamEditor::Instance()) panel->Deactivate(false, false);
    else Deactivate();
    // Cached frames still show the effect, so they are dropped once the flags are off.
    Logic::Playback::ClearFrameCache();
}

void UIInfluencerEditor::RefreshText() {
    if (header_) header_->RefreshText();
    for (UIParamHeader* r : Rows) r->RefreshText();
}

void UIInfluencerEditor::SyncScroll() {
    for (UIParamHeader* r : Rows) r->SyncScroll();
    if (header_) header_->SyncScroll();
}

// The bands are refreshed along with the indicator, so they keep up as the position moves.
void UIInfluencerEditor::UpdateIndicatorPos(float p) {
    for (UIParamHeader* r : Rows) r->UpdateIndicatorPos(p);
    if (header_) header_->UpdateIndicatorPos(p);
    if (Type == EType::Band) Bands->Refresh();
}

void UIInfluencerEditor::ShowPlayIndicatorPos(bool active, float p) {
    for (UIParamHeader* r : Rows) r->ShowPlayIndicatorPos(active, p);
    if (header_) header_->ShowPlayIndicatorPos(active, p);
    // Asks the bands object itself, which ResetParams shows for Band and hides for Wiggle.
    if (Bands->Owner()->ActiveSelf()) Bands->Refresh();
}

void UIInfluencerEditor::ResetKeyFrames() {
    for (UIParamHeader* r : Rows) r->ResetKeyFrames();
    if (header_) header_->ResetKeyFrames();
}

void UIInfluencerEditor::RefreshKeyFrames() {
    if (header_) header_->RefreshKeyFrames();
    for (UIParamHeader* r : Rows) r->RefreshKeyFrames();
}

} // namespace Quorvel::UI
