/*
 * Runs the row of an animatable parameter: its value controls, the key strip below them, the
 * influence icons and the key and tool menus. Activate builds the row and Expand settles whether
 * the strip is open; from then on the refresh methods follow the model, with a fingerprint of the
 * keys deciding between new markers and moved ones. Key commands collect the selected keys, change
 * the model inside a ParamEdit and then refresh the panel and the time bar. An edit can outlive
 * the row or cause it to be rebuilt, so edit callbacks hold the parameter by shared pointer and
 * reach the row through a handle.
 */
#include "ui/props/UIParamItemAnim.h"

#include "ui/hooks/EditorEvents.h"
#include "ui/props/ParamEdit.h"
#include "mini/MINIHooks.h"

#include "core/Context.h"
#include "core/Extension.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiPool.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PKeyFrame.h"
#include "model/params/PText.h"
#include "model/params/SetParam.h"
#include "model/playback/Playback.h"
#include "model/playback/PlaybackServices.h"
#include "ui/curves/UICurveEditorBase.h"
#include "ui/curves/UIExpressionEditor.h"
#include "ui/curves/UIInfluencerEditor.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/curves/UIParamKey.h"
#include "ui/curves/UIParamTimeLine.h"
#include "ui/props/PropTemplates.h"
#include "ui/props/UIParam.h"
#include "ui/props/UIParamBottom.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/kit/UIPopMenu.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/PanelFrame.h"
#include "ui/timeline/TimeScroll.h"
#include "ui/timeline/UIKeyMarks.h"
#include "ui/timeline/UITimeBar.h"
#include "ui/timeline/UITimeLine.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using namespace Data;

namespace {

// True when the parameter's Style has the influence's bit set, meaning that the influence is
// offered for it, not that it is switched on.
bool Has(const AnimParam& p, EParamInfluencer f) { return (p.Style & static_cast<int>(f)) != 0; }


bool CurveEditorShowing() {
    const auto& c = OpenProject::Current().Context;
    return c && c->UIState() == EUIState::Curve;
}

void FireKeyChanged(BaseParam& p) {
    // Works on a copy, so a callback may add or remove listeners without disturbing the loop.
    const auto callbacks = p.OnValueChanged;
    for (const auto& cb : callbacks)
        if (cb) (*cb)(p.Name, EDataChange::KeyFrame);
}

void ResetPanelKeyFrames() {
    if (UIPropContainer* panel = UIPropContainer::Instance()) panel->ResetKeyFrames();
}

// The pop-up layer of the editor canvas; the row's own canvas root when there is no editor.
// The indices of `selected` in `keys`, skipping keys that are not there.
std::vector<int> IndicesOf(const std::vector<std::shared_ptr<PKeyFrame>>& keys,
                           const std::vector<std::shared_ptr<PKeyFrame>>& selected) {
    // Keys are matched by identity, not by time, and the result follows the order of `selected`:
    // with keys A, B, C and a selection of C, A it is 2, 0.
    std::vector<int> out;
    for (const auto& k : selected) {
        auto it = std::find(keys.begin(), keys.end(), k);
        if (it != keys.end()) out.push_back(static_cast<int>(it - keys.begin()));
    }
    return out;
}

} // namespace

AnimParam* UIParamItemAnim::Anim() const { return dynamic_cast<AnimParam*>(Param.get()); }

void UIParamItemAnim::OnPooled() {
    // Bottom doubles as the mark that the row is populated. It is cleared here, so a second call
    // returns nothing to the pool twice.
    if (Group && Bottom) {
        Engine::UI::UiPool::DestroyAllChildren(Group->Owner());
        Engine::UI::UiPool::Destroy(Bottom->Owner());
        Bottom = nullptr;
        List = nullptr;
    }
}

void UIParamItemAnim::Activate(ParamPtr param, UIPropItem* prop, bool forcesync) {
    // The base call comes first: it sets Param, which everything below reads, and empties
    // UIParams, which CreateParam fills again.
    UIParamItem::Activate(std::move(param), prop, forcesync);
    if (Engine::SceneObject* b = Engine::UI::UiPool::Get(PropTemplates::ParamBottom, BottomCntainer->Owner())) {
        Bottom = b->GetComponent<UIParamBottom>();
        Bottom->Activate(this);
        Engine::UI::RectOf(b)->StretchToParent();
        // First among its siblings, the strip lies beneath the container's other children.
        b->SetSiblingIndex(0);
    }
    CreateParam(this, Param, Group->Owner(), UIParams, forcesync);
    RefreshCorners();
    Expand(Param && Param->Expanded);
    const float h = PropTemplates::ParamHeight();
    // Read after Expand, which may have refused the expansion; GetHeight depends on the state that
    // was really stored.
    SetHeight(GetHeight());
    BottomCntainer->SetSizeDelta({BottomCntainer->SizeDelta().x, h});
    UpContainer->SetSizeDelta({UpContainer->SizeDelta().x, h});
    // Forced, because the remembered menu state comes from the row's previous parameter.
    CheckShowMenu(true);
    keysShown_ = keysShown();
    RefreshIcon();
    for (Engine::UI::Image* f : Fronts) f->color = UIStyle::Instance().Front(0);
    RefreshText();
}

// An expanded row is two units high, one for the values and one for the key strip: with a unit of
// 60 it takes 120 instead of 60.
float UIParamItemAnim::GetHeight() { return PropTemplates::ParamHeight() * (Expanded() ? 2.0f : 1.0f); }

void UIParamItemAnim::Expand(bool flag) {
    AnimParam* anim = Anim();
    if (!flag && CurveEditorShowing()) return;
    // A request to expand is honoured only for an animatable parameter that offers the curve
    // influence. For any other the stored flag goes back to false and the rest of the method runs
    // as a collapse.
    const bool effective = flag && anim && Has(*anim, EParamInfluencer::Curve);
    SetExpanded(effective);
    Highlight(false);
    Logic::Node* node = anim ? anim->Layer() : nullptr;
    if (effective && node) UpdateIndicatorPos(node->GetLocalTimeP());
    // Automatic keying follows the expansion: an open row keys its changes, a closed one does not.
    if (anim) anim->SetAutoKey(effective);
    RefreshTimeIcon();
    if (IconKey) {
        if (Engine::SceneObject* button = IconKey->Owner()->Parent()) button->SetActive(effective);
        IconKey->color = UIStyle::Instance().Front(0);
    }
    // Needs the flag stored above, since the height is computed from it. The markers are rebuilt
    // afterwards, on a strip that has its new size.
    HeightChanged();
    if (effective) ResetKeyFrames();
    ResetBottom();
    // The markers of a closed row lose their selection, so key commands can't act on keys the user
    // no longer sees in full.
    if (!effective)
        if (UIParamTimeLine* strip = Strip())
            for (UIParamKey* k : strip->Markers()) k->Select(false);
    UIKeyMarks::ResetTimeBar();
}

void UIParamItemAnim::ResetBottom() {
    if (!Bottom) return;
    Engine::UI::RectTransform* r = Engine::UI::RectOf(Bottom->Owner());
    if (Expanded()) {
        r->StretchToParent();
        if (UIParamTimeLine* strip = Strip()) strip->SetPreview(false);
    } else {
        // A band from 5 below to 15 above the row's lower edge.
        r->SetOffsetMin({0, -5});
        // With stretched anchors the upper offset counts from the container's top edge: a unit of
        // 60 gives -45, which is 15 above the lower edge. The band is therefore 20 high whatever
        // the unit is.
        r->SetOffsetMax({r->OffsetMax().x, 15 - PropTemplates::ParamHeight()});
        if (UIParamTimeLine* strip = Strip()) strip->SetPreview(true);
    }
}

UIParamTimeLine* UIParamItemAnim::Strip() const { return Bottom ? Bottom->TimeLine : nullptr; }

void UIParamItemAnim::UpdateIndicatorPos(float p) {
    if (UIParamTimeLine* strip = Strip()) strip->UpdateIndicatorPos(p);
}
void UIParamItemAnim::ShowPlayIndicatorPos(bool active, float p) {
    if (UIParamTimeLine* strip = Strip()) strip->ShowPlayIndicatorPos(active, p);
}
void UIParamItemAnim::SyncScroll(glm::vec2 normPos) {
    if (Bottom) Bottom->SyncScroll(normPos);
}
void UIParamItemAnim::ResetKeyFrames() {
    if (UIParamTimeLine* strip = Strip()) strip->ResetKeyFrames();
    // The fingerprint is taken again with each rebuild, so the next in-place refresh compares
    // against the markers now on the strip.
    keysShown_ = keysShown();
    RefreshTimeIcon();
}

size_t UIParamItemAnim::keysShown() const {
    size_t h = 0;
    // Folds the address of each key into one number, and the multiplication makes the order count.
    // Adding, removing or reordering keys changes the result, while moving a key in time without
    // passing another leaves it as it was. No keys give 0.
    if (AnimParam* anim = Anim())
        for (const auto& k : anim->GetKeyFrames(false)) h = h * 1099511628211ull ^ reinterpret_cast<size_t>(k.get());
    return h;
}

void UIParamItemAnim::RefreshInPlace() {
    RefreshText();
    RefreshIcon();
    // Keys added or removed make new markers; keys moved (a drag's steps, an undo) move the
    // markers there are, so a marker being dragged stays the one under the pointer.
    if (keysShown() != keysShown_) {
        ResetKeyFrames();
    } else {
        RefreshKeyFrames();
        RefreshTimeIcon();
    }
    // An edit or undo may also have changed which keys are selected, and the menu depends on that.
    CheckShowMenu(false);
}
void UIParamItemAnim::RefreshKeyFrames() {
    if (UIParamTimeLine* strip = Strip()) strip->RefreshKeyFrames();
}
void UIParamItemAnim::SortKeyFrames() {
    if (UIParamTimeLine* strip = Strip()) strip->SortKeyFrames();
}

void UIParamItemAnim::RefreshText() {
    for (UIParam* c : UIParams) c->RefreshText();
    if (!Label || !Param) return;
    // A parameter with template flags shows its template name in green in place of the localised
    // one.
    if (Param->MINIFlags != EMINIFlags::None) {
        Label->SetText(Param->GetMININame());
        Label->color = {0, 1, 0, 1};
    } else {
        Label->SetText(Extension::LocString(Param->Name));
        Label->color = UIStyle::Instance().Front(1);
    }
}

void UIParamItemAnim::RefreshTimeIcon() {
    AnimParam* anim = Anim();
    const bool keyed = anim && !anim->GetKeyFrames(false).empty();
    if (IconTime) {
        IconTime->SetIcon(keyed ? "SVG/time" : "SVG/time_empty");
        IconTime->color = UIStyle::Instance().Front(0);
    }
    if (ExpandBkg) ExpandBkg->color = keyed ? UIStyle::Instance().FrameColor1() : UIStyle::Instance().Bkg(1);
}

void UIParamItemAnim::RefreshIcon() {
    // All three are hidden first, because a pooled row may still show the icons of another
    // parameter.
    for (UIIcon* i : {IconWiggle, IconBand, IconExpression})
        if (i) i->Owner()->SetActive(false);
    AnimParam* anim = Anim();
    if (!anim) return;
    auto show = [](UIIcon* i) {
        if (!i) return;
        i->Owner()->SetActive(true);
        i->SetState(UIIcon::EState::Normal);
        i->SetEnabled(true);
    };
    // An enabled expression hides the wiggle and band icons, even when those influences are
    // enabled too.
    if (anim->ExpressionEnabled) show(IconExpression);
    else {
        if (anim->WiggleEnabled) show(IconWiggle);
        if (anim->BandEnabled) show(IconBand);
    }
    if (MenuIcon && MenuIcon->Icon) {
        MenuIcon->Icon->Owner()->SetActive(true);
        MenuIcon->Icon->color = UIStyle::Instance().Front(0);
        // Template flags win over an open curve editor, and the settings icon is what remains.
        MenuIcon->Icon->SetIcon(anim->MINIFlags != EMINIFlags::None ? "SVG/mini"
                                : CurveEditorShowing()              ? "SVG/graph"
                                                                    : "SVG/setting");
    }
}

std::vector<std::shared_ptr<PKeyFrame>> UIParamItemAnim::SelectedKeys() const {
    std::vector<std::shared_ptr<PKeyFrame>> out;
    if (AnimParam* anim = Anim())
        for (const auto& k : anim->GetKeyFrames(false))
            if (k && k->Selected()) out.push_back(k);
    // Keys are returned in time order, whatever order the model keeps them in; keys at equal times
    // stay in their model order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->X() < b->X(); });
    return out;
}

void UIParamItemAnim::CheckShowMenu(bool force) {
    const bool selected = !SelectedKeys().empty();
    // LateUpdate calls this repeatedly, so the objects are touched only when the selection appears
    // or disappears. `force` is for a new binding, where the remembered state means nothing.
    if (selected == lastIsKey_ && !force) return;
    lastIsKey_ = selected;
    if (MenuParam) MenuParam->SetActive(!selected);
    if (MenuKey) MenuKey->SetActive(selected);
    if (MenuKeyDuplicateIcon) MenuKeyDuplicateIcon->SetActive(selected);
    // The graph entry needs a selected key and a parameter that offers at least one influence.
    if (MenuKeyGraphaIcon) MenuKeyGraphaIcon->SetActive(selected && Anim() && Anim()->Style != 0);
}

void UIParamItemAnim::LateUpdate() {
    if (!Param) return;
    // Selection lives on the keys and can change without this row being told, so it is polled.
    // Rows under a collapsed property skip the work.
    if (!prop_ || prop_->Expanded()) CheckShowMenu(false);
}

void UIParamItemAnim::OnAddKey() {
    AnimParam* anim = Anim();
    if (!anim) return;
    UIKeyMarks::ResetTimeBar();
    ParamEdit::ParamList params{Param};
    auto* set = dynamic_cast<SetParam*>(anim);
    if (set) {
        // A set parameter drives several others, so all of them must be recorded for undo. With
        // none there is nothing to key.
        params = set->GetAllParamsForUndo();
        if (params.empty()) return;
    }
    Engine::Handle<UIParamItemAnim> self(this);
    const ParamPtr keep = Param;
    // `set` is a raw pointer to the same object that `keep` owns, so capturing `keep` is what
    // keeps it valid while the edit runs.
    auto modifier = [self, keep, set] {
        auto* a = static_cast<AnimParam*>(keep.get());
        // Text can be keyed without the curve influence; other types need it.
        if (!dynamic_cast<PText*>(a) && !Has(*a, EParamInfluencer::Curve)) return;
        Logic::Node* node = a->Layer();
        const float p = node ? node->GetCurTimeP() : 0.0f;
        // The current value is brought up to date before the key is added, as the key takes its
        // value from it.
        a->UpdateCurValue();
        // A set spreads the key to its members. A component passes it to its group, so that the
        // components of a vector keep keys at the same times. A lone parameter keys itself at `p`,
        // the position of the playhead as a fraction of the node's length.
        if (set) {
            set->AddSetKey(ParamSetResult(EParamSetResult::KeyAdded, std::make_shared<PKeyFrame>(p, set)), {set});
        } else if (a->Group) {
            a->Group->AddKeyFrame(p);
        } else {
            a->AddKeyFrame(p);
        }
        FireKeyChanged(*a);
        ResetPanelKeyFrames();
        if (UIParamItemAnim* row = self.Get()) row->RefreshTimeIcon();
    };
    ParamEdit::WhilePlaying(params, modifier);
    UIKeyMarks::ResetTimeBar();
}

void UIParamItemAnim::OnDeleteKey() {
    AnimParam* anim = Anim();
    // The selection is collected before the edit, because the edit removes the very keys it is
    // read from. The shared pointers keep those keys alive meanwhile.
    const auto selected = SelectedKeys();
    if (!anim || selected.empty()) return;
    Engine::Handle<UIParamItemAnim> self(this);
    const ParamPtr keep = Param;
    auto done = [self] {
        ResetPanelKeyFrames();
        Logic::PlaybackServices::Get().RefreshTool(-1.0f);
        if (UIParamItemAnim* row = self.Get()) row->RefreshTimeIcon();
    };
    if (auto* set = dynamic_cast<SetParam*>(anim)) {
        ParamEdit::Apply(set->GetAllParamsForUndo(), [set, selected, done] {
            // Sets and groups delete by index, since the same position has to go from each of
            // their members. Indices are worked out inside the edit, against the list as it is
            // then.
            set->DeleteKeyFrames(IndicesOf(set->GetKeyFrames(false), selected));
            done();
        });
    } else {
        ParamEdit::Apply(Param, [keep, selected, done] {
            auto* a = static_cast<AnimParam*>(keep.get());
            if (auto* g = dynamic_cast<GroupParam*>(a)) {
                g->DeleteKeyFrames(IndicesOf(g->GetKeyFrames(false), selected));
            } else {
                auto& keys = a->KeyFrames;
                // A plain parameter removes its keys by identity, so the order of the selection
                // does not matter.
                for (const auto& k : selected) keys.erase(std::remove(keys.begin(), keys.end(), k), keys.end());
            }
            UIKeyMarks::ResetTimeBar();
            done();
        });
    }
    FireKeyChanged(*anim);
}

void UIParamItemAnim::OnDuplicateKey() {
    AnimParam* anim = Anim();
    const auto selected = SelectedKeys();
    Logic::Node* node = anim ? anim->Layer() : nullptr;
    if (!anim || selected.empty() || !node) return;
    float mean = 0;
    for (const auto& k : selected) mean += k->X();
    mean /= static_cast<float>(selected.size());
    const int frames = std::max(1, node->GetTotalFrame());
    const float now = node->GetLocalTimeP();
    // The selection moves as a block so that its mean lands on the playhead. Keys at 0.2 and 0.4
    // have a mean of 0.3; with the playhead at 0.7 the offset is 0.4 and the copies sit at 0.6 and
    // 0.8. With 100 frames, a playhead within 0.01 of the mean adds 0.1 to the offset.
    float offset = now - mean;
    // Copies never land on the keys they copy.
    if (std::fabs(now - mean) < 1.0f / static_cast<float>(frames)) offset += 0.1f;
    // Shared, because the edit fills the list and the code after the edit reads it to select the
    // copies.
    auto copies = std::make_shared<std::vector<std::shared_ptr<PKeyFrame>>>();
    auto cloneInto = [offset](std::vector<std::shared_ptr<PKeyFrame>>& keys, const PKeyFrame& source) {
        auto copy = source.Clone();
        // Positions are fractions of the node's length. A copy pushed past either end stops there,
        // so the spacing between copies can shrink at the border.
        copy->x_ = std::clamp(source.X() + offset, 0.0f, 1.0f);
        if (copy->HasExtraData()) copy->y_ = copy->x_;
        keys.push_back(copy);
        return copy;
    };
    auto sortKeys = [](std::vector<std::shared_ptr<PKeyFrame>>& keys) {
        // Copies are appended and then sorted in. The sort is stable, so a copy at the same time
        // as an existing key comes after it.
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a->X() < b->X(); });
    };
    const ParamPtr keep = Param;
    auto modifier = [keep, selected, copies, cloneInto, sortKeys] {
        auto* a = static_cast<AnimParam*>(keep.get());
        if (auto* g = dynamic_cast<GroupParam*>(a)) {
            const auto indices = IndicesOf(g->GetKeyFrames(false), selected);
            for (size_t c = 0; c < g->Params.size(); ++c) {
                auto& keys = g->Params[c]->KeyFrames;
                // The snapshot is needed because cloneInto appends to `keys`: growing the vector
                // may move its storage, and the indices refer to the list before any copy was
                // added.
                const auto before = keys;
                for (int i : indices) {
                    if (i >= static_cast<int>(before.size())) continue;
                    auto copy = cloneInto(keys, *before[static_cast<size_t>(i)]);
                    // Copies are made in each component, but those of the first one alone are
                    // remembered for the selection.
                    if (c == 0) copies->push_back(copy);
                }
                sortKeys(keys);
            }
        } else if (auto* set = dynamic_cast<SetParam*>(a)) {
            const auto setKeys = set->GetKeyFrames(false);
            const auto indices = IndicesOf(setKeys, selected);
            for (const auto& member : set->GetAllParamsForCopy()) {
                auto* m = dynamic_cast<AnimParam*>(member.get());
                if (!m) continue;
                const auto before = m->KeyFrames;
                for (int i : indices) {
                    // Members of a set can hold fewer keys than the set reports. A missing
                    // position is logged and skipped, and the other members still get their
                    // copies.
                    if (i >= static_cast<int>(before.size())) {
                        Engine::Log::Warning("set param duplicate key error:" + std::to_string(i) + "|" +
                                             m->GetUIName() + "|" + std::to_string(before.size()) + "|" +
                                             std::to_string(setKeys.size()));
                        continue;
                    }
                    copies->push_back(cloneInto(m->KeyFrames, *before[static_cast<size_t>(i)]));
                }
                sortKeys(m->KeyFrames);
            }
        } else {
            const auto before = a->KeyFrames;
            // Keys are looked up in the snapshot, so a selected key that has meanwhile left the
            // parameter is not brought back by its copy.
            for (const auto& k : selected)
                if (std::find(before.begin(), before.end(), k) != before.end())
                    copies->push_back(cloneInto(a->KeyFrames, *k));
            sortKeys(a->KeyFrames);
        }
        ResetPanelKeyFrames();
        UIKeyMarks::ResetTimeBar();
    };
    ParamEdit::Apply(Param, modifier);
    FireKeyChanged(*anim);
    RefreshTimeIcon();
    // The selection passes from the originals to the copies, so a following command acts on the
    // new keys. This waits until the edit has filled `copies`.
    for (const auto& k : anim->GetKeyFrames(false)) k->SetSelected(false);
    for (const auto& c : *copies) c->SetSelected(true);
    // The time bar scrolls to where the copies went.
    if (UITimeBar* bar = UITimeBar::Instance(); bar && bar->TimeLine && bar->TimeLine->Scroll) {
        // The sum is the mean position of the copies before clamping: the playhead itself, or 0.1
        // beyond it when the offset was enlarged.
        bar->TimeLine->Scroll->SetNormalized(mean + offset);
        bar->TimeLine->_OnValueChanged();
    }
}

void UIParamItemAnim::OnReset() {
    Engine::Handle<UIParamItemAnim> self(this);
    const ParamPtr keep = Param;
    // Read before the edit, which may rebuild the panel and leave this row gone or bound
    // elsewhere. An expanded row then receives a key at the playhead holding the reset value.
    const bool expanded = Expanded();
    ParamEdit::Apply(Param, [keep] { keep->Reset(); });
    if (expanded)
        if (UIParamItemAnim* row = self.Get()) row->OnAddKey();
    Logic::PlaybackServices::Get().RefreshTool(-1.0f);
}

void UIParamItemAnim::OnToolMenu() {
    AnimParam* anim = Anim();
    if (!anim) return;
    UIPopMenuList entries;
    Engine::Handle<UIParamItemAnim> self(this);
    // Wraps a member function as a menu action that looks the row up when it is chosen. The menu
    // can stay open longer than the row lives, and a vanished row turns the action into nothing.
    auto call = [self](void (UIParamItemAnim::*fn)()) {
        return [self, fn] {
            if (UIParamItemAnim* row = self.Get()) (row->*fn)();
        };
    };
    // A nested parameter is itself a setting of an influence, so it is offered neither reset nor
    // further influences, just the curve editor if its Style allows it.
    const bool nested = anim->Nested;
    // Template authoring: the first entry opens the expose panel for this parameter.
    if (auto& expose = MINI::MINIHooks::Get().OpenExposePanel; expose && MINI::MINIHooks::AuthoringRun()) {
        const ParamPtr keep = Param;
        // The hook is fetched again at the moment of the click, because it may have been cleared
        // since the menu was built.
        entries.emplace_back(Extension::LocString("_mini_maker"), "mini", [keep] {
            if (auto& open = MINI::MINIHooks::Get().OpenExposePanel) open(keep);
        });
    }
    if (!nested) {
        const ParamPtr keep = Param;
        entries.emplace_back(Extension::LocString("_reset"), "refresh", [keep] {
            ParamEdit::Apply(keep, [keep] { keep->Reset(); });
            EditorEvents::RaiseEdited(OpenProject::Current().Context, true);
        });
        // The time remap gets no spectrum entry even when its Style includes the band influence.
        if (Has(*anim, EParamInfluencer::Band) && anim->Name != "_time_remap")
            entries.emplace_back(Extension::LocString("_editor_spectrum"), "music", call(&UIParamItemAnim::OnBand));
        if (Has(*anim, EParamInfluencer::Wiggle))
            entries.emplace_back(Extension::LocString("_editor_wiggle"), "wiggle", call(&UIParamItemAnim::OnWiggle));
    }
    if (Has(*anim, EParamInfluencer::Curve))
        entries.emplace_back(Extension::LocString("_editor_curve"), "graph", call(&UIParamItemAnim::OnGraph));
    if (!nested && Has(*anim, EParamInfluencer::Expression))
        entries.emplace_back(Extension::LocString("_editor_expression"), "code", call(&UIParamItemAnim::OnExpression));
    // The menu is never empty: a parameter without entries shows one line without an action.
    if (entries.empty()) entries.emplace_back(Extension::LocString("_no_editor"), "undo", nullptr);
    UIPopMenu* menu = UIPopMenu::Open(PanelFrame::PopupLayer(Owner()));
    if (!menu) return;
    Engine::UI::Image* icon = MenuIcon ? MenuIcon->Icon : nullptr;
    // The menu opens at the menu icon, whose corners are refreshed first so that scrolling is
    // taken into account. Without an icon it opens at the row's centre and has no frame.
    glm::vec2 at = Center();
    std::optional<Engine::UI::UiRect> frame;
    if (MenuIcon) {
        MenuIcon->RefreshCorners();
        at = MenuIcon->Center();
        frame = MenuIcon->GetWorldBound();
    }
    menu->Activate(at, frame, icon, entries);
}

void UIParamItemAnim::OnGraph() {
    UIParamEditor* editor = UIParamEditor::Instance();
    if (!editor) return;
    // Works as a toggle: with the curve editor open it closes the editor, whatever parameter that
    // shows, and otherwise opens it for this one.
    if (UICurveEditorBase* curve = editor->CurveEditor(); curve && curve->IsOpen()) editor->Deactivate(false, false);
    else if (auto anim = std::dynamic_pointer_cast<AnimParam>(Param)) editor->Activate(EUIState::Curve, anim, true);
}

void UIParamItemAnim::openEditor(int state) {
    auto anim = std::dynamic_pointer_cast<AnimParam>(Param);
    if (!anim) return;
    // Opening one of these editors runs as an edit, so what the activation changes on the
    // parameter becomes part of that edit. The curve editor above is opened without one.
    ParamEdit::Apply(Param, [anim, state] {
        if (UIParamEditor* editor = UIParamEditor::Instance())
            editor->Activate(static_cast<EUIState>(state), anim, true);
    });
}

void UIParamItemAnim::OnBand() { openEditor(static_cast<int>(EUIState::Band)); }
void UIParamItemAnim::OnWiggle() { openEditor(static_cast<int>(EUIState::Wiggle)); }
void UIParamItemAnim::OnExpression() { openEditor(static_cast<int>(EUIState::Expression)); }

namespace {

// Closes the editor that shows `param`'s influence `state` through that editor's own cancel. Only
// for this very parameter: the cancel clears the flag of the parameter the editor shows.
void CancelEditor(const BaseParam* param, EUIState state) {
    UIParamEditor* panel = UIParamEditor::Instance();
    if (!panel || !UIParamEditor::IsShown()) return;
    // Expressions have an editor of their own, while band and wiggle share one. For those two the
    // editor's current type must match as well, or switching off the band would cancel a wiggle
    // being edited.
    if (state == EUIState::Expression) {
        UIExpressionEditor* e = panel->ExpressionEditor;
        if (e && e->Owner()->ActiveSelf() && e->Param().get() == param) e->OnCancel();
        return;
    }
    UIInfluencerEditor* e = panel->InfluencerEditor;
    const auto type = state == EUIState::Band ? UIInfluencerEditor::EType::Band : UIInfluencerEditor::EType::Wiggle;
    if (e && e->Owner()->ActiveSelf() && e->Type == type && e->Param().get() == param) e->OnCancel();
}

// One edit that switches an influence off (on the children of a vector too for band and wiggle).
void SwitchOff(const std::shared_ptr<BaseParam>& param, bool AnimParam::*flag, bool children, EUIState editor,
               const Engine::Handle<UIParamItemAnim>& self) {
    ParamEdit::Apply(param, [param, flag, children, editor, self] {
        auto* a = static_cast<AnimParam*>(param.get());
        // With the influence already off nothing else happens: no editor is cancelled and no
        // cached frame is dropped.
        if (!(a->*flag)) return;
        a->*flag = false;
        if (auto* g = dynamic_cast<GroupParam*>(a); g && children)
            for (const auto& c : g->Params) (*c).*flag = false;
        CancelEditor(a, editor);
        // Cached frames were drawn with the influence still on, so they are dropped once the flags
        // are cleared. The icon comes last, as it reads those flags.
        Logic::Playback::ClearFrameCache();
        if (UIParamItemAnim* row = self.Get()) row->RefreshIcon();
    });
}

} // namespace

void UIParamItemAnim::DisableBand() {
    // The children's flags are cleared as well, since a component of a vector can carry its own
    // band flag.
    SwitchOff(Param, &AnimParam::BandEnabled, true, EUIState::Band, Engine::Handle<UIParamItemAnim>(this));
}
void UIParamItemAnim::DisableWiggle() {
    SwitchOff(Param, &AnimParam::WiggleEnabled, true, EUIState::Wiggle, Engine::Handle<UIParamItemAnim>(this));
}
void UIParamItemAnim::DisableExpression() {
    // The flag is cleared on the parameter alone; expressions set on the components of a vector
    // stay as they are.
    SwitchOff(Param, &AnimParam::ExpressionEnabled, false, EUIState::Expression, Engine::Handle<UIParamItemAnim>(this));
}

} // namespace Quorvel::UI
