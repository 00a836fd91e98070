/*
 * Builds the strip of controls above the clip rows and turns typing, dragging and clicks into
 * changes of one node's timeline. Activate picks the title or the two value fields, then binds
 * each field to a getter and a setter that hold the node. A field shows what its getter returns
 * and sends a new value through its setter, inside a time edit when undo is on, after which the
 * setters redraw the editor rows and the time bar. Split and trim instead queue operations, and
 * both they and LateUpdate test the node bound last, so Activate has to run again when the
 * selection changes.
 */
#include "ui/timeline/UITimeEditorHeader.h"

#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/Dispatcher.h"
#include "core/Extension.h"
#include "core/Util.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiControls.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeKinds.h"
#include "model/playback/FetchManager.h"
#include "ops/DataUpdater.h"
#include "ops/OPManager.h"
#include "ops/OPSplitNode.h"
#include "ops/OPTrimNode.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/timeline/LayerName.h"
#include "ui/timeline/UITimeBar.h"
#include "ui/timeline/UITimeEditor.h"
#include "ui/timeline/UITimeLine.h"
#include "ui/kit/PressDrag.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;
using Logic::NodeGroup;

namespace {
bool isMedia(const Logic::Node* n) {
    return Logic::IsKind(n, Logic::kNodeMediaVideo) || Logic::IsKind(n, Logic::kNodeMediaAudio);
}
// Compares the dynamic type, so a class derived from NodeGroup does not match; a dynamic_cast
// would accept it too.
bool isExactGroup(const Logic::Node& n) { return typeid(n) == typeid(NodeGroup); }

void placeLeft(SceneObject* o, float x, float w, float h) {
    RectTransform* r = RectOf(o);
    r->SetAnchors(glm::vec2(0.0f, 0.5f), glm::vec2(0.0f, 0.5f));
    r->SetPivot(glm::vec2(0.0f, 0.5f));
    r->SetSizeDelta(glm::vec2(w, h));
    r->SetAnchoredPosition(glm::vec2(x, 0.0f));
}

std::string loc(const std::string& key) { return Extension::LocString(key); }

// The "Icon" image of a shell icon button.
Image* iconOf(Engine::UI::Button* button) {
    // Callers use the result without a null test, so a button passed here needs an "Icon" child
    // with an Image or an Image of its own.
    for (SceneObject* c : button->Owner()->Children())
        if (c->Name() == "Icon") return c->GetComponent<Image>();
    return button->Owner()->GetComponent<Image>();
}

void refreshTimeline(UITimeEditor* editor) {
    if (editor) editor->RefreshHorizontal();
    // The time bar is reset for the project's current node, which need not be the node that was
    // edited.
    const auto ctx = OpenProject::Current().Context;
    if (auto* bar = UITimeBar::Instance(); bar && ctx && ctx->Node) bar->ResetTimeLine(ctx->Node);
}
} // namespace

// ---- time field ----

void UITimeParam::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

UITimeParam* UITimeParam::Create(SceneObject* parent, const std::string& name) {
    SceneObject* o = CreateUiObject(name, parent);
    auto* hit = o->AddComponent<Image>();
    hit->color = UIStyle::Instance().Bkg(2);
    auto* p = o->AddComponent<UITimeParam>();
    SceneObject* text = CreateUiObject("Text", o);
    RectOf(text)->StretchToParent(glm::vec2(6.0f, 0.0f), glm::vec2(-6.0f, 0.0f));
    p->Text = text->AddComponent<Label>();
    p->Text->fontSize = 16.0f;
    p->Text->wrap = false;
    p->InputField = UiControls::CreateInputField(o, "Input");
    RectOf(p->InputField->Owner())->StretchToParent();
    // closeInput hides the field first, so an end edit raised by that hiding fails this test and
    // its text is dropped. Without the test, a press outside the field could apply a half-typed
    // value.
    p->InputField->onEndEdit.AddListener([p](const std::string& v) {
        if (p->InputField->Owner()->ActiveSelf()) p->OnSet(v);
    });
    p->InputField->Owner()->SetActive(false);
    return p;
}

// For a time, start is an offset added to the getter's value for display. len scales dragging: it
// is the change for a drag as long as the screen's shorter side, before the tenfold reduction for
// a stretch.
void UITimeParam::Activate(EType type, std::function<void(float)> setter, std::function<float()> getter, float start,
                           float len, bool enableUndo) {
    type_ = type;
    setter_ = std::move(setter);
    getter_ = std::move(getter);
    start_ = start;
    len_ = len;
    enableUndo_ = enableUndo;
    Refresh();
}

void UITimeParam::Enable() {
    enabled_ = true;
    Text->color = UIStyle::Instance().FrameColor1();
}

void UITimeParam::Disable() {
    enabled_ = false;
    Text->color = UIStyle::Instance().Front(2);
}

void UITimeParam::Refresh() {
    if (!getter_) return;
    const float v = getter_();
    // The stretch factor is rounded to a whole percent, so 1.254 reads "125%".
    if (type_ == EType::Stretch) Text->SetText(std::to_string(static_cast<int>(std::nearbyint(v * 100.0f))) + "%");
    else Text->SetText(Util::Time2Str(v + start_, true));
}

// A value of -1 stands for "no change", and any negative result is dropped the same way. A stretch
// is typed as a factor, not a percentage: "1.5" gives 150%, while "150%" is rejected for its
// trailing sign.
void UITimeParam::OnSet(const std::string& v) {
    float value = -1.0f;
    if (type_ == EType::Stretch) {
        // A typo leaves the factor alone instead of turning into the lower limit.
        const char* b = v.data();
        auto [end, ec] = std::from_chars(b, b + v.size(), value);
        // from_chars stops at the first character it can't use and also accepts "inf" and "nan",
        // so both the end position and finiteness are checked.
        if (ec != std::errc() || end != b + v.size() || !std::isfinite(value)) {
            Engine::Log::Warning("parse value failed: " + v);
            value = -1.0f;
        }
    } else {
        value = Util::Str2Time(v);
    }
    if (value >= 0.0f && setter_) {
        const auto ctx = OpenProject::Current().Context;
        // The edit's closure carries its own copy of the setter, so it does not depend on this
        // field's setter_ staying the same.
        auto setter = setter_;
        if (enableUndo_ && ctx && ctx->Node)
            Ops::DataUpdater::Main().UpdateTimeImmediately(ctx->Node, [setter, value] { setter(value); });
        else setter(value);
    }
    closeInput();
    // Reads the value back through the getter, so the label shows what the setter really stored,
    // for example after clamping.
    Refresh();
}

void UITimeParam::closeInput() {
    if (!InputField->Owner()->ActiveSelf()) return;
    InputField->Owner()->SetActive(false);
}

void UITimeParam::OnPointerClick(PointerEventData&) {
    if (!enabled_ || dragged_ || !getter_) return;
    InputField->Owner()->SetActive(true);
    // The field is filled with the form OnSet can parse: a stretch of 1.5 is shown as "150%" but
    // edited as "1.50". A time uses the label's own text.
    if (type_ == EType::Stretch) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", getter_());
        InputField->SetTextWithoutNotify(buf);
    } else {
        InputField->SetTextWithoutNotify(Text->Text());
    }
    InputField->ActivateInputField();
    InputField->SelectAll();
}

// Opens one time edit for the whole gesture; the UpdateTime calls in OnDrag fall inside it and
// OnEndDrag closes it.
void UITimeParam::OnBeginDrag(PointerEventData&) {
    if (!enabled_) return;
    dragged_ = true;
    const auto ctx = OpenProject::Current().Context;
    if (enableUndo_ && ctx && ctx->Node) Ops::DataUpdater::Main().BeginTime(ctx->Node, false);
}

// Moves the value in proportion to the pointer's travel along its stronger axis, measured against
// the shorter side of the topmost rect. With a len of 10, a delta of 50 against a side of 1000
// adds 0.5 s. A stretch with a len of 50 would get 2.5, cut to 0.25 by the extra factor of 0.1.
void UITimeParam::OnDrag(PointerEventData& e) {
    if (!enabled_ || !getter_ || !setter_) return;
    RectTransform* root = RectOf(Owner());
    while (root->ParentRect()) root = root->ParentRect();
    const auto c = root->WorldCorners();
    const float m = std::min(c[2].x - c[0].x, c[1].y - c[0].y);
    if (m <= 0.0f) return;
    const glm::vec2 d = e.delta;
    float step = len_ * ((std::fabs(d.y) > std::fabs(d.x) ? d.y : d.x) / m);
    if (type_ == EType::Stretch) step *= 0.1f;
    // Each event adds to the value the getter returns now, so the steps build on whatever limit
    // the setter applied before.
    const float value = getter_() + (type_ == EType::Time ? start_ : 0.0f) + step;
    auto setter = setter_;
    if (enableUndo_) Ops::DataUpdater::Main().UpdateTime([setter, value] { setter(value); });
    else setter(value);
    Refresh();
}

void UITimeParam::OnEndDrag(PointerEventData&) {
    if (!enabled_) return;
    dragged_ = false;
    if (enableUndo_ && OpenProject::Current().Context && OpenProject::Current().Context->Node)
        Ops::DataUpdater::Main().EndTime();
}

void UITimeParam::Update() {
    // A press outside the open field closes it without applying its text.
    if (!InputField->Owner()->ActiveSelf()) return;
    auto* es = EventSystem::Current();
    auto& in = es->InputSource();
    if (!in.MouseButton(0)) return;
    if (!RectOf(InputField->Owner())->ContainsScreenPoint(in.MousePosition())) closeInput();
}

// ---- header ----

UITimeEditorHeader* UITimeEditorHeader::Create(SceneObject* parent, UITimeEditor* editor) {
    SceneObject* o = CreateUiObject("Header", parent);
    RectTransform* r = RectOf(o);
    r->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 1.0f));
    r->SetPivot(glm::vec2(0.5f, 1.0f));
    r->SetSizeDelta(glm::vec2(0.0f, UITimeEditor::HeaderHeight));
    auto* h = o->AddComponent<UITimeEditorHeader>();
    h->editor_ = editor;
    o->AddComponent<Image>()->color = UIStyle::Instance().Bkg(1);
    SceneObject* title = CreateUiObject("Title", o);
    // The title and the fields share this area, and Activate shows one of them at a time. The 200
    // kept free on the right fits the four icons: a margin of 16, four icons of 40 and three gaps
    // of 8.
    RectOf(title)->StretchToParent(glm::vec2(16.0f, 0.0f), glm::vec2(-200.0f, 0.0f));
    h->Title = title->AddComponent<Label>();
    h->Title->fontSize = 18.0f;
    h->Title->wrap = false;
    h->Params = CreateUiObject("Params", o);
    RectOf(h->Params)->StretchToParent(glm::vec2(16.0f, 0.0f), glm::vec2(-200.0f, 0.0f));
    Label* startLabel = ShellWidgets::Text(h->Params, "StartText", loc("_start"), 15.0f);
    placeLeft(startLabel->Owner(), 0.0f, 70.0f, 30.0f);
    h->Start = UITimeParam::Create(h->Params, "Start");
    placeLeft(h->Start->Owner(), 74.0f, 130.0f, 34.0f);
    h->DurationLabel = ShellWidgets::Text(h->Params, "DurationText", loc("_duration"), 15.0f);
    placeLeft(h->DurationLabel->Owner(), 220.0f, 80.0f, 30.0f);
    h->Duration = UITimeParam::Create(h->Params, "Duration");
    placeLeft(h->Duration->Owner(), 304.0f, 130.0f, 34.0f);
    const float icon = 40.0f;
    h->SplitIcon = ShellWidgets::IconButton(o, "SplitIcon", "SVG/split", icon, [h] { h->OnClickSplit(); });
    ShellWidgets::PlaceH(h->SplitIcon->Owner(), -16.0f - 2 * (icon + 8), icon, icon);
    h->TrimIcon = ShellWidgets::IconButton(o, "TrimIcon", "SVG/trim", icon, [h] { h->OnClickTrim(); });
    ShellWidgets::PlaceH(h->TrimIcon->Owner(), -16.0f - (icon + 8), icon, icon);
    // This button and the duration button call the editor passed to Create, not one that a later
    // Activate stores, so that pointer must stay valid as long as they can be clicked.
    h->MoreIcon = ShellWidgets::IconButton(o, "MoreIcon", "SVG/more", icon, [editor] { editor->OnClickMore(); });
    ShellWidgets::PlaceH(h->MoreIcon->Owner(), -16.0f, icon, icon);
    h->DurationIcon = ShellWidgets::IconButton(o, "DurationIcon", "SVG/time", icon,
                                               [editor] { editor->OnClickDurationType(); });
    ShellWidgets::PlaceH(h->DurationIcon->Owner(), -16.0f - 3 * (icon + 8), icon, icon);
    return h;
}

void UITimeEditorHeader::Activate(UITimeEditor* editor, const NodePtr& node, bool hasSelected) {
    editor_ = editor;
    node_ = node;
    // With a null node the widgets keep their last look, while LateUpdate and the click handlers
    // do nothing because node_ is empty.
    if (!node) return;
    const bool media = isMedia(node.get());
    const auto group = editor ? std::dynamic_pointer_cast<NodeGroup>(editor->MenuGroup()) : nullptr;
    DurationIcon->Owner()->SetActive(group != nullptr);
    if (group)
        iconOf(DurationIcon)->color = group->DurationType == Logic::EDurationType::Fixed ? UIStyle::Instance().Front(0)
                                                                                         : UIStyle::Instance().Front(3);
    TrimIcon->Owner()->SetActive(media);
    iconOf(TrimIcon)->SetIcon(node->TimeLine && node->TimeLine->Trimed ? "SVG/trim_inv" : "SVG/trim");
    SplitIcon->Owner()->SetActive(hasSelected && !node->IsGroup());
    // Title mode returns before the fields are bound, so they may still hold the getters of an
    // earlier node.
    if (editor && node == editor->Node && !hasSelected) {
        Title->Owner()->SetActive(true);
        Params->SetActive(false);
        Title->SetText(loc("_editor_time_line") + "(" + LayerName(*node) + ")");
        Title->color = UIStyle::Instance().Front(0);
        return;
    }
    Title->Owner()->SetActive(false);
    Params->SetActive(true);
    Start->Enable();
    Duration->Enable();
    // A plain group gets both fields locked. A derived group that has children keeps an editable
    // start but a locked duration, and an empty one can have both edited.
    if (isExactGroup(*node)) {
        Start->Disable();
        Duration->Disable();
    } else if (node->IsGroup() && !node->Children().empty()) {
        Duration->Disable();
    }
    // Dragging the start across the screen's shorter side moves the clip by the length of the
    // edited node, or by 10 s when there is none.
    const float editorLen = editor && editor->Node ? editor->Node->GetTimeLineDuration() : 10.0f;
    UITimeEditor* ed = editor;
    // The closures share ownership of the node, so it lives as long as a field is bound to it; the
    // editor is held as a bare pointer.
    Start->Activate(
        UITimeParam::EType::Time,
        [node, ed](float f) {
            node->SetTimeLinePos(f);
            refreshTimeline(ed);
        },
        [node] {
            if (auto g = std::dynamic_pointer_cast<NodeGroup>(node)) return g->GetTimeLinePosNoTrim(true);
            return node->GetTimeLinePos();
        },
        0.0f, editorLen, true);
    DurationLabel->SetText(loc(media ? "_stretch" : "_duration"));
    if (media) {
        Duration->Activate(
            UITimeParam::EType::Stretch,
            [node, ed](float f) {
                // The play position and the clip's place are read before the stretch changes them.
                // Afterwards the position is shifted against the change in start, so that position
                // plus start stays the same: with P = 2 and S = 1, a new start of 2 gives a
                // position of 1, and the sum is still 3. The local time fraction is put back last,
                // after the timeline has been refreshed.
                const float r = node->GetLocalTimeP();
                const float P = node->GetTimeLinePos(), S = node->GetTimeLineStart();
                node->BeginTrim();
                node->TimeLine->Stretch = std::clamp(f, 0.01f, 50.0f);
                node->EndTrim();
                node->SetTimeLinePos(P - (node->GetTimeLineStart() - S));
                refreshTimeline(ed);
                node->SetLocalTimeP(r);
            },
            [node] { return node->TimeLine ? node->TimeLine->Stretch : 1.0f; }, 0.0f, 50.0f, true);
    } else {
        // The drag range is the clip's length at the time of this call: for a 4 s clip, a drag
        // over half the shorter side adds 2 s.
        Duration->Activate(
            UITimeParam::EType::Time,
            [node, ed](float f) {
                if (isExactGroup(*node) || !node->TimeLine) return;
                node->BeginTrim();
                // End and Duration get the same value, so nothing stays trimmed off the end. The
                // limits are one frame, 1/30 s at 30 FPS, and two hours.
                node->TimeLine->End = node->TimeLine->Duration = std::clamp(f, 1.0f / ProjectConfig::Instance().FPS(),
                                                                            7200.0f);
                node->EndTrim();
                refreshTimeline(ed);
            },
            [node] {
                if (isExactGroup(*node) && node->Children().empty()) return -1.0f;
                return node->GetTimeLineDuration();
            },
            0.0f, node->GetTimeLineDuration(), true);
    }
    Refresh();
}

void UITimeEditorHeader::Refresh() {
    // In title mode the fields are hidden and may be bound to an earlier node, so they are left
    // alone.
    if (Title->Owner()->ActiveSelf()) return;
    Start->Refresh();
    Duration->Refresh();
}

// Returns -1 when there is no node, no open project or no length to divide by. Otherwise the
// result is not limited to 0..1, since the play head may lie before or after the clip.
float UITimeEditorHeader::playHeadFraction() const {
    const auto ctx = OpenProject::Current().Context;
    if (!node_ || !ctx || !ctx->Node || node_->GetTimeLineDuration() <= 0.0f) return -1.0f;
    const float world = std::max(0.0f, ctx->Node->ToWorldTime(ctx->Node->LocalTime, true));
    return node_->ToLocalTime(world) / node_->GetTimeLineDuration();
}

void UITimeEditorHeader::LateUpdate() {
    const auto ctx = OpenProject::Current().Context;
    if (!node_ || !node_->TimeLine || !ctx || !ctx->Node) return;
    const auto& tl = *node_->TimeLine;
    const float r = playHeadFraction();
    // The fraction must lie strictly between the trimmed edges: with Start 2, End 6 and Duration
    // 10 that is between 0.2 and 0.6, and a play head exactly on an edge does not count.
    const bool inside = tl.Duration > 0.0f && tl.Start / tl.Duration < r && r < tl.End / tl.Duration;
    iconOf(SplitIcon)->color = inside ? UIStyle::Instance().Front(0) : UIStyle::Instance().Front(10);
    iconOf(TrimIcon)->color = isMedia(node_.get()) ? UIStyle::Instance().Front(0) : UIStyle::Instance().Front(10);
}

void UITimeEditorHeader::OnClickSplit() {
    if (!SplitIcon->Owner()->ActiveSelf() || !node_ || !node_->TimeLine) return;
    const float r = playHeadFraction();
    const auto& tl = *node_->TimeLine;
    // LateUpdate only dims the icon and the button still takes clicks, so the play head is tested
    // again here.
    if (tl.Duration <= 0.0f || !(tl.Start / tl.Duration < r && r < tl.End / tl.Duration)) return;
    auto fetch = OpenProject::Current().FetchMgr;
    // The fraction is fixed before playback is stopped, so the cut lands where the play head was
    // at the click. Without a dispatcher the operation is queued at once.
    auto split = std::make_shared<Ops::OPSplitNode>(node_, r);
    if (fetch && fetch->IsPlaying()) {
        // The split waits for playback to have stopped.
        fetch->StopPlaying(false);
        if (auto* d = Dispatcher::Main()) {
            d->Enqueue([split] { Ops::OPManager::Main().Enqueue(split); }, 5);
            return;
        }
    }
    Ops::OPManager::Main().Enqueue(split);
}

void UITimeEditorHeader::OnClickTrim() {
    if (!TrimIcon->Owner()->ActiveSelf() || !node_ || !node_->TimeLine || !isMedia(node_.get())) return;
    const auto& tl = *node_->TimeLine;
    // Goes on only if the trimmed-off part is longer than two frames. At 30 FPS that is about
    // 0.067 s, so a 10 s clip showing 9.95 s is left alone and one showing 9.9 s is trimmed.
    if (!(std::fabs(tl.Duration - (tl.End - tl.Start)) > 2.0f / ProjectConfig::Instance().FPS())) return;
    Ops::OPManager::Main().Enqueue(std::make_shared<Ops::OPTrimNode>(node_));
}

} // namespace Quorvel::UI
