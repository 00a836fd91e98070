/*
 * Shows a parameter's keys as pooled markers on a zoomable, scrolling strip with a play head, and
 * edits them by band selection and group drags. Activate binds the parameter, ResetKeyFrames
 * builds the markers, and ScrollTo sets the content width from which the other positions follow.
 * ToStrip and FromStrip convert between fractions of the key's layer and of the strip. A drag runs
 * BeginMove, Move and EndMove as one edit. The marker list must stay in the order of the
 * parameter's keys, because refreshing pairs them by index.
 */
#include "ui/curves/UIParamTimeLine.h"

#include "core/Context.h"
#include "core/Dispatcher.h"
#include "core/Extension.h"
#include "core/Util.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiPool.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "media/props/DataAudio.h"
#include "model/params/GroupParam.h"
#include "model/params/PColor.h"
#include "model/params/SetParam.h"
#include "model/playback/PlaybackServices.h"
#include "ui/curves/ParamNotify.h"
#include "ui/curves/CurveTime.h"
#include "ui/curves/CurveWidgets.h"
#include "ui/curves/UICurveEditorBase.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/curves/UIParamKey.h"
#include "ui/kit/UIStyle.h"
#include "ui/props/UIPropContainer.h"
#include "ui/kit/PressDrag.h"

#include <algorithm>

namespace Quorvel::UI {

using Engine::UI::Image;
using Engine::UI::RectOf;

namespace {
Image* Bar(Engine::SceneObject* parent, const char* name, float width, glm::vec4 color) {
    Engine::SceneObject* o = Engine::UI::CreateUiObject(name, parent);
    Engine::UI::RectTransform* r = RectOf(o);
    // Anchored to the left edge over the full height, so the anchored x is a distance from the
    // strip's start and the centred pivot puts the bar's middle there.
    r->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    r->SetPivot({0.5f, 0.5f});
    r->SetSizeDelta({width, 0.0f});
    auto* img = o->AddComponent<Image>();
    img->color = color;
    img->raycastTarget = false;
    return img;
}

void SortKeys(Data::AnimParam& param) {
    // A group's channels hold their own key lists, so they are sorted along with the group's.
    if (auto* g = dynamic_cast<Data::GroupParam*>(&param)) {
        for (auto& c : g->Params) c->SortOwnKeys();
        g->SortOwnKeys();
    } else {
        param.SortOwnKeys();
    }
}

// False for a null layer even when the other pointer is null too, so two missing layers never
// count as the same.
bool Same(const std::shared_ptr<Logic::Node>& a, const Logic::NodeBase* b) { return a && a.get() == b; }
} // namespace

void UIParamTimeLine::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

UIParamTimeLine* UIParamTimeLine::Create(Engine::SceneObject* parent) {
    Engine::SceneObject* o = Engine::UI::CreateUiObject("TimeLine", parent);
    auto* bkg = o->AddComponent<Image>();
    o->AddComponent<Engine::UI::RectMask2D>(); // markers scrolled out of view are clipped
    auto* strip = o->AddComponent<UIParamTimeLine>();
    strip->Bkg = bkg;
    Engine::SceneObject* content = Engine::UI::CreateUiObject("Content", o);
    strip->Content = RectOf(content);
    strip->Content->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    strip->Content->SetPivot({0.0f, 0.5f});
    strip->Dark = Bar(content, "Dark", 0.0f, glm::vec4(0.0f));
    strip->Highlight = Bar(content, "Highlight", 0.0f, glm::vec4(0.0f));
    for (Image* bar : {strip->Dark, strip->Highlight}) {
        Engine::UI::RectTransform* r = RectOf(bar->Owner());
        // These two bars are given a start and a length, so they grow from their left edge, unlike
        // the centred indicators. The anchors keep them within the middle 70% of the height.
        r->SetPivot({0.0f, 0.5f});
        r->SetAnchors({0.0f, 0.15f}, {0.0f, 0.85f});
        bar->Owner()->SetActive(false);
    }
    Engine::SceneObject* wave = Engine::UI::CreateUiObject("Waveform", content);
    RectOf(wave)->StretchToParent({0.0f, 2.0f}, {0.0f, -2.0f});
    strip->Waveform = wave->AddComponent<Engine::UI::RawImage>();
    strip->Waveform->color = glm::vec4(1.0f, 1.0f, 1.0f, 0.35f);
    strip->Waveform->raycastTarget = false;
    strip->Waveform->uvRect = Engine::UI::UiRect{0, 1, 1, -1}; // the texture's first row is its top
    wave->SetActive(false);
    strip->Indicator = Bar(content, "Indicator", 2.0f, UIStyle::Instance().FrameColor1());
    strip->PlayIndicator = Bar(content, "PlayIndicator", 2.0f, UIStyle::Instance().HighlightColor2());
    // Has no width and no colour: its active state is what stores preview mode, set by SetPreview
    // and read by IsPreview.
    strip->Text = Bar(o, "Text", 0.0f, glm::vec4(0.0f));
    // A child of the strip, not of the content, so it is placed in viewport units and doesn't
    // scroll with the keys.
    strip->Band = Bar(o, "Band", 0.0f, glm::vec4(1.0f, 1.0f, 1.0f, 0.25f));
    strip->Band->Owner()->SetActive(false);
    return strip;
}

// The waveform appears just for the volume parameter of an audio property, and stays hidden while
// that property has no texture to give.
void UIParamTimeLine::refreshWaveform(bool show) {
    auto* audio = param_ ? dynamic_cast<Data::DataAudio*>(param_->Prop) : nullptr;
    const bool volume = show && audio && param_->Name == "_audio_volume";
    Waveform->texture = volume ? audio->WaveformTex() : nullptr;
    Waveform->Owner()->SetActive(volume && Waveform->texture);
}

void UIParamTimeLine::Activate(const std::shared_ptr<Data::AnimParam>& param) {
    param_ = param;
    refreshWaveform(true);
    ResetKeyFrames();
    SyncScroll();
    // Once more when the row's layout has settled, so the content width follows the real viewport.
    if (auto* d = Dispatcher::Main()) {
        // The delayed call is dropped if the strip is gone or has been given another parameter in
        // the meantime.
        Engine::Handle<UIParamTimeLine> self(this);
        d->Enqueue(
            [self, param] {
                if (UIParamTimeLine* strip = self.Get(); strip && strip->param_ == param) strip->SyncScroll();
            },
            1);
    }
    PlayIndicator->Owner()->SetActive(false);
    Bkg->color = UIStyle::Instance().DarkColor() * 1.2f;
}

bool UIParamTimeLine::IsPreview() const { return Text && !Text->Owner()->ActiveSelf(); }

void UIParamTimeLine::RefreshRangeFrame() {
    // Both bars are hidden first, so any of the early returns below leaves no stale range on the
    // strip.
    Highlight->Owner()->SetActive(false);
    Dark->Owner()->SetActive(false);
    const auto* n = param_ ? CurveTime::AsNode(param_->Node()) : nullptr;
    const auto& ctx = OpenProject::Current().Context;
    // The range is drawn for an expanded parameter of a layer other than the edited one, while the
    // parameter editor is closed.
    if (!n || !ctx || !ctx->Node || ctx->Node.get() == n || UIParamEditor::IsShown() || !param_->Expanded) return;
    const Logic::Node& S = *ctx->Node;
    const float c = ContentWidth(), D = S.GetTimeLineDuration();
    if (D <= 0.0f) return;
    const glm::vec4 color(n->Color.r, n->Color.g, n->Color.b, n->Color.a);
    Highlight->color = color * 0.5f;
    Dark->color = color * 0.3f;
    // Take a layer at 4 lasting 5, inside a layer at 1 lasting 10, on content 1000 wide. The
    // offset is 3, so Dark starts at 300 and is 500 wide. Trimmed to 1..4, Highlight starts at 400
    // and is 300 wide.
    const float offset = n->GetTimeLinePos() - S.GetTimeLinePos();
    auto span = [c, D](Image* bar, float from, float length) {
        Engine::UI::RectTransform* r = RectOf(bar->Owner());
        r->SetAnchoredPosition({from / D * c, 0.0f});
        r->SetSizeDelta({length / D * c, 0.0f});
        bar->Owner()->SetActive(true);
    };
    span(Dark, offset, n->GetTimeLineDuration());
    span(Highlight, offset + n->GetTimeLineStart(), n->GetTimeLineEnd() - n->GetTimeLineStart());
}

void UIParamTimeLine::SetPreview(bool flag) {
    RefreshRangeFrame();
    // This switches the mode itself and has to come before the markers redraw, since their
    // OnSelected asks IsPreview.
    Text->Owner()->SetActive(!flag);
    refreshWaveform(!flag);
    if (flag) {
        PlayIndicator->Owner()->SetActive(false);
        Indicator->Owner()->SetActive(!dopeList_.empty());
        Bkg->color = glm::vec4(0.0f);
    } else {
        Indicator->Owner()->SetActive(true);
        Bkg->color = UIStyle::Instance().DarkColor() * 1.2f;
    }
    // No selection has changed, so no callback would fire; the markers are redrawn by hand to take
    // the new look.
    for (UIParamKey* k : dopeList_) k->OnSelected();
}

float UIParamTimeLine::ContentWidth() const { return Content ? Content->Width() : 0.0f; }

// The edited layer's own keys go through the view mapping. Another layer's are converted by way of
// world time, unless the parameter editor is shown or a layer is missing, when the fraction passes
// unchanged.
float UIParamTimeLine::ToStrip(float p) const {
    const Logic::NodeBase* node = param_ ? param_->Node() : nullptr;
    const auto& ctx = OpenProject::Current().Context;
    if (!ctx || Same(ctx->Node, node)) return CurveTime::ToView(node, p);
    if (UIParamEditor::IsShown() || !ctx->Node || !node) return p;
    const float d = ctx->Node->GetTimeLineDuration();
    return d > 0.0f ? ctx->Node->ToLocalTime(node->ToWorldTime(p * node->GetTimeLineDuration(), false)) / d : p;
}

// The way back from ToStrip, used when a marker is dragged. The result may lie outside 0..1 when
// the strip reaches beyond the key's layer; UIParamKey clamps it.
float UIParamTimeLine::FromStrip(float q) const {
    const Logic::NodeBase* node = param_ ? param_->Node() : nullptr;
    const auto& ctx = OpenProject::Current().Context;
    if (!ctx || Same(ctx->Node, node)) return CurveTime::FromView(node, q);
    const auto* n = CurveTime::AsNode(node);
    if (UIParamEditor::IsShown() || !ctx->Node || !n || n->GetTimeLineDuration() <= 0.0f) return q;
    const float world = ctx->Node->ToWorldTime(q * ctx->Node->GetTimeLineDuration(), false);
    return n->ToLocalTime(world) / n->GetTimeLineDuration();
}

void UIParamTimeLine::place(Engine::UI::RectTransform* r, float q) {
    r->SetAnchoredPosition({q * ContentWidth(), r->AnchoredPosition().y});
}

void UIParamTimeLine::ScrollTo(float normX) {
    if (!param_ || !Content) return;
    const float viewport = Rect()->Width();
    const float width = viewport * UIStyle::Instance().TimeLineZoom;
    // A viewport of 400 at zoom 3 gives content 1200 wide with 800 to scroll, so normX 0.5 puts
    // the content at -400. At zoom 1 or less there is nothing to scroll and the offset stays 0.
    Content->SetSizeDelta({width, 0.0f});
    Content->SetAnchoredPosition({-std::clamp(normX, 0.0f, 1.0f) * std::max(width - viewport, 0.0f), 0.0f});
    // Marker positions are multiples of the content width, so they're stale as soon as it changes.
    RefreshKeyFrames();
}

void UIParamTimeLine::SyncScroll() {
    if (!param_ || !Content) return;
    // Sets the content width first; the play head and the range bars below are placed from it.
    ScrollTo(UIPropContainer::TimeBarScroll().x);
    if (param_->Node()) UpdateIndicatorPos(param_->Node()->GetLocalTimeP());
    RefreshRangeFrame();
}

void UIParamTimeLine::UpdateIndicatorPos(float p) {
    // Has to precede CheckHover, which measures from the indicator's position on screen.
    place(RectOf(Indicator->Owner()), ToStrip(p));
    CheckHover();
    Indicator->Owner()->SetActive(!(IsPreview() && dopeList_.empty()));
}

void UIParamTimeLine::ShowPlayIndicatorPos(bool active, float p) {
    PlayIndicator->Owner()->SetActive(active && !(IsPreview() && dopeList_.empty()));
    place(RectOf(PlayIndicator->Owner()), ToStrip(p));
}

void UIParamTimeLine::ResetKeyFrames() {
    for (UIParamKey* k : dopeList_) Engine::UI::UiPool::Destroy(k->Owner());
    dopeList_.clear();
    if (!param_) return;
    for (const auto& key : param_->GetKeyFrames(false)) {
        Engine::SceneObject* o = Engine::UI::UiPool::Get(UIParamKey::Template, Content->Owner());
        auto* marker = o ? o->GetComponent<UIParamKey>() : nullptr;
        // A key without a marker leaves the list shorter than the key list, and RefreshKeyFrames
        // then places nothing.
        if (!marker) continue;
        Engine::UI::RectTransform* r = RectOf(o);
        r->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
        // A pooled marker may come back with a scale from its earlier use.
        r->SetLocalScale(glm::vec2(1.0f));
        // Placed before Activate, which works out the shadow from where the marker stands.
        place(r, ToStrip(key->X()));
        marker->Activate(UIParamKey::EType::Editable, this, key);
        dopeList_.push_back(marker);
    }
    CheckHover();
    if (auto* color = dynamic_cast<Data::PColor*>(param_.get())) color->UpdateColor();
}

void UIParamTimeLine::RefreshKeyFrames() {
    if (!param_) return;
    RefreshRangeFrame();
    const auto keys = param_->GetKeyFrames(false);
    // Positions are paired by index, so differing counts would put markers on the wrong keys. With
    // equal counts the order must match too, which is why SortKeyFrames sorts keys and markers
    // together.
    if (dopeList_.empty() || dopeList_.size() != keys.size()) return; // a rebuild is due
    for (size_t i = 0; i < keys.size(); ++i) {
        place(RectOf(dopeList_[i]->Owner()), ToStrip(keys[i]->X()));
        dopeList_[i]->UpdateShadowPos();
    }
}

void UIParamTimeLine::SortKeyFrames() {
    if (param_) SortKeys(*param_);
    // A stable sort keeps markers at the same X in their present order, so they don't swap during
    // a drag. The comparison reads PK directly, so the listed markers must be bound to a key.
    std::stable_sort(dopeList_.begin(), dopeList_.end(),
                     [](UIParamKey* a, UIParamKey* b) { return a->PK->X() < b->PK->X(); });
}

// Clears hover on the strip's keys and then sets it on the marker nearest the play head, if that
// is close enough. On a tie the earlier marker wins.
void UIParamTimeLine::CheckHover() {
    if (dopeList_.empty()) return;
    const auto ic = RectOf(Indicator->Owner())->WorldCorners();
    const glm::vec2 head = (glm::vec2(ic[0]) + glm::vec2(ic[2])) * 0.5f;
    UIParamKey* nearest = nullptr;
    float best = 0.0f;
    for (UIParamKey* k : dopeList_) {
        if (k->PK) k->PK->SetHovered(false);
        const glm::vec2 d = k->WorldPos() - head;
        const float d2 = glm::dot(d, d);
        if (!nearest || d2 < best) {
            nearest = k;
            best = d2;
        }
    }
    // Squared distance against the squared width: within one marker width of the play head.
    const float w = RectOf(nearest->Owner())->Width();
    // Comparing squares saves a root: for a marker 18 wide the squared distance must be below 324.
    if (nearest->PK && best < w * w) nearest->PK->SetHovered(true);
}

// Clears the selection on the other strips as well, since the registry covers the shown markers of
// them all. A null key just deselects.
void UIParamTimeLine::Select(UIParamKey* key) {
    UIParamKey::DeselectAll();
    if (key && key->PK) key->PK->SetSelected(true);
}

void UIParamTimeLine::OnPointerDown(Engine::UI::PointerEventData& e) {
    // A press on the strip itself drops the selection and marks where a selection band may start.
    UIParamKey::DeselectAll();
    startDragPos_ = e.position;
}

void UIParamTimeLine::OnDrag(Engine::UI::PointerEventData& e) {
    if (IsPreview()) return;
    RefreshCorners();
    // Ordering the two ends lets the band be dragged either way. The height comes from the strip,
    // not the pointer, so straying up or down while dragging doesn't lose keys.
    const float x0 = std::min(startDragPos_.x, e.position.x), x1 = std::max(startDragPos_.x, e.position.x);
    const float y0 = BL().y - 1.0f, y1 = TL().y + 1.0f;
    Band->Owner()->SetActive(true);
    Engine::UI::RectTransform* band = RectOf(Band->Owner());
    band->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    band->SetPivot({0.0f, 0.5f});
    band->SetAnchoredPosition({x0 - BL().x, 0.0f});
    band->SetSizeDelta({x1 - x0, 2.0f});
    for (UIParamKey* k : dopeList_) {
        const glm::vec2 p = k->WorldPos();
        // Selection is set afresh at each step, so a key the band has shrunk away from is
        // deselected again.
        k->Select(p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1);
    }
}

void UIParamTimeLine::OnEndDrag(Engine::UI::PointerEventData&) { Band->Owner()->SetActive(false); }

void UIParamTimeLine::OnDisable() {
    // A strip disabled in mid-drag may get no end of drag, and the band would still be there when
    // it returns. The check covers a strip whose band hasn't been created yet.
    if (Band) Band->Owner()->SetActive(false);
}

void UIParamTimeLine::BeginMove(glm::vec2 pos) {
    startMovePos_ = pos;
    // The selected markers record their own start and handle ratios before any key changes; Move
    // measures from these.
    for (UIParamKey* k : dopeList_)
        if (k->PK && k->PK->Selected()) k->BeginMove(pos);
    UIParamEditor::BeginGesture();
    // Moving a key of a set also changes the parameters it holds, so the edit has to cover them
    // all for undo.
    if (auto* set = dynamic_cast<Data::SetParam*>(param_.get())) {
        edit_.Begin(set->GetAllParamsForUndo());
    } else {
        edit_.Begin(param_);
    }
    moving_ = true;
}

void UIParamTimeLine::Move(glm::vec2 pos) {
    if (!moving_ || !param_) return;
    const glm::vec2 delta = pos - startMovePos_;
    edit_.Step([&] {
        std::vector<UIParamKey*> selected;
        for (UIParamKey* k : dopeList_)
            if (k->PK && k->PK->Selected()) selected.push_back(k);
        bool snapped = false;
        for (UIParamKey* k : selected) {
            // The first selected key that finds a snap target leads, and the rest shift by the
            // same amount. If it goes from 0.46 to 0.5, a key at 0.7 goes to 0.74. The clamp keeps
            // the others within the layer.
            const float s = k->Snaped(delta);
            if (s <= 0.0f) continue;
            // Read before the key moves, because the others' shift is measured from it.
            const float old = k->PK->X();
            for (UIParamKey* other : selected)
                if (other != k) other->PK->SetX(std::clamp(s + (other->PK->X() - old), 0.0f, 1.0f));
            k->PK->SetX(s);
            snapped = true;
            break;
        }
        if (!snapped) {
            for (UIParamKey* k : selected) k->Move(delta);
            if (!selected.empty()) {
                const float h = Engine::UI::Canvas::ScreenSize().y;
                // Keeps the label clear of the pointer and on screen. On a screen 1000 high, a
                // pointer at y 700 puts it at 500, and one at 300 puts it at 400.
                CurveWidgets::KeyToast(pos + glm::vec2(0.0f, pos.y > h * 0.5f ? -0.2f * h : 0.1f * h),
                                       *selected[0]->PK);
            }
        }
        if (UIParamEditor* editor = UIParamEditor::Instance();
            editor && editor->CurveEditor() && editor->CurveEditor()->IsOpen())
            editor->CurveEditor()->ClampControlPoints();
        if (auto* set = dynamic_cast<Data::SetParam*>(param_.get())) {
            set->SyncKeyFrames();
            set->SortKeyFrames();
        }
        // The keys may have passed one another, so the lists are sorted before RefreshKeyFrames
        // pairs them by index.
        SortKeyFrames();
        if (UIParamEditor* editor = UIParamEditor::Instance(); editor && UIParamEditor::IsShown())
            editor->SortKeyFrames();
        RefreshKeyFrames();
    });
    Logic::PlaybackServices::Get().RefreshTool(-1.0f);
    NotifyKeyChanged(*param_);
    // The other views of these keys (the time bar's and the clip rows' marks) follow the drag.
    if (UIPropContainer* panel = UIPropContainer::Instance()) panel->RefreshKeyFrames();
    CheckHover();
}

void UIParamTimeLine::EndMove() {
    // An end without a begun move does nothing, so the edit and the gesture are closed once. They
    // close in the reverse order of BeginMove, the edit inside the gesture.
    if (!moving_) return;
    moving_ = false;
    edit_.End();
    UIParamEditor::EndGesture();
    CurveWidgets::HideToast();
}

} // namespace Quorvel::UI
