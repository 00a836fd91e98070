/*
 * Builds the graph's widgets, maps between key data and screen points, and keeps the drawn curves
 * in step with the parameter. Create makes the hidden widget tree once; Activate takes a parameter
 * and starts a countdown, and Update runs build when it ends. build has ResetCurve make the
 * handles and segments from the keys, then RefreshCurve work out the value range and redraw. Zoom,
 * pan, scroll and channel toggles change a little state and end in RefreshCurve, which depends on
 * min_, max_, Zoom, Offset and the content rectangle. Deactivate closes a running drag and removes
 * the handles and segments.
 */
#include "ui/curves/UICurveEditor.h"

#include "core/Context.h"
#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiPool.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/SetParam.h"
#include "ops/EditorHooks.h"
#include "ui/props/UIPropContainer.h"
#include "ui/curves/CurveTime.h"
#include "ui/curves/CurveWidgets.h"
#include "ui/curves/UICurveHandler.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/curves/UIParamHeader.h"
#include "ui/curves/UIParamKey.h"
#include "ui/kit/UIPopMenu.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/PressDrag.h"
#include "ui/kit/ShellWidgets.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Quorvel::UI {

using Data::GroupParam;
using Data::PKeyFrame;
using Engine::UI::Image;
using Engine::UI::RectOf;

namespace {
// Used both for the tools area and for the graph's top edge, so the two stay flush when it
// changes.
constexpr float kToolRow = CurveWidgets::RowHeight;

// Anchored to the parent's left edge over its full height and 2 units wide, so its x position is a
// distance from that edge. It takes no raycasts, so presses go through to what lies behind.
Image* VLine(Engine::SceneObject* parent, const char* name, glm::vec4 color) {
    Engine::SceneObject* o = Engine::UI::CreateUiObject(name, parent);
    ShellWidgets::Place(o, {0.0f, 0.0f}, {0.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {2.0f, 0.0f});
    auto* img = o->AddComponent<Image>();
    img->color = color;
    img->raycastTarget = false;
    return img;
}

float FrameTime() { return 1.0f / 60.0f; }
} // namespace

void UICurveEditor::Awake() {
    ComposePressDrag(this);
    UICurveEditorBase::Awake();
}

// The button callbacks capture the raw editor pointer, which works because the buttons sit below
// the editor's own object. The object is switched off at the end and stays hidden until Activate.
UICurveEditor* UICurveEditor::Create(Engine::SceneObject* parent) {
    const UIStyle& style = UIStyle::Instance();
    Engine::SceneObject* o = Engine::UI::CreateUiObject("CurveEditor", parent);
    RectOf(o)->StretchToParent();
    auto* e = o->AddComponent<UICurveEditor>();
    e->Parent = o;

    // The tool row under the header: channel toggles on the left, the menus on the right.
    Image* tools = ShellWidgets::Area(o, "Tools", UIParamHeader::TitleHeight + UIParamHeader::StripHeight, 0.0f,
                                      glm::vec4(0.0f));
    Engine::UI::RectTransform* tr = RectOf(tools->Owner());
    tr->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    tr->SetPivot({0.5f, 1.0f});
    tr->SetSizeDelta({0.0f, kToolRow});
    tr->SetAnchoredPosition({0.0f, -(UIParamHeader::TitleHeight + UIParamHeader::StripHeight)});
    const char* channels[3] = {"X", "Y", "Z"};
    // The buttons step by 44 and are 40 wide, so the third spans 96 to 136. The label found under
    // each button is kept because RefreshCurveMenu reaches the button through the label's parent.
    for (int i = 0; i < 3; ++i) {
        Engine::UI::Button* b = CurveWidgets::TextButton(tools->Owner(), std::string("Channel_") + channels[i],
                                                         channels[i], 8.0f + 44.0f * i, 40.0f,
                                                         [e, i] { e->OnClickCurveMenu(i); });
        e->ParamTexts[static_cast<size_t>(i)] = b->Owner()->GetComponentInChildren<Engine::UI::Label>();
        Engine::SceneObject* frame = Engine::UI::CreateUiObject("Frame", b->Owner());
        ShellWidgets::Place(frame, {0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {0.0f, 3.0f});
        e->ParamFrames[static_cast<size_t>(i)] = frame->AddComponent<Image>();
        e->ParamFrames[static_cast<size_t>(i)]->color = style.PaletteColor(0);
    }
    // All three menus fill the same strip, so they overlap if more than one is active. The left
    // inset of 150 clears the channel buttons, which end at 136; the right inset of 56 clears the
    // menu icon, which is 48 wide and set 4 in from the edge.
    auto menu = [&](const char* name) {
        Engine::SceneObject* m = Engine::UI::CreateUiObject(name, tools->Owner());
        ShellWidgets::Place(m, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
        RectOf(m)->SetOffsetMin({150.0f, 0.0f});
        RectOf(m)->SetOffsetMax({-56.0f, 0.0f});
        return m;
    };
    e->HandlerMenu = menu("HandlerMenu");
    struct KindButton {
        const char* name;
        void (UICurveEditor::*fn)();
    } kinds[] = {{"_curve_auto_bezier", &UICurveEditor::MakeAutoBezier},
                 {"_curve_bezier", &UICurveEditor::MakeBezier},
                 {"_curve_linear", &UICurveEditor::MakeLinear},
                 {"_curve_hold", &UICurveEditor::MakeHold}};
    float x = 0.0f;
    for (const KindButton& k : kinds) {
        auto fn = k.fn;
        CurveWidgets::TextButton(e->HandlerMenu, k.name, k.name, x, 96.0f, [e, fn] { (e->*fn)(); });
        x += 100.0f;
    }
    e->SegMenu = menu("SegMenu");
    CurveWidgets::TextButton(e->SegMenu, "_curve_linear", "_curve_linear", 0.0f, 70.0f,
                             [e] { e->MakeInterpolation(0); });
    // Each number is the argument for MakeInterpolation. The linear button above passes 0 and is
    // not put in MenuOps, so MenuOps holds just these entries, in this order.
    const std::pair<const char*, int> eases[] = {{"_curve_quad", 2}, {"_curve_cubic", 3},  {"_curve_expo", 6},
                                                 {"_curve_back", 8}, {"_curve_bounce", 9}, {"_curve_elastic", 10}};
    x = 74.0f;
    for (const auto& [key, kind] : eases) {
        // Copied to a plain local because a structured binding can't be captured by a lambda
        // before C++20.
        const int k = kind;
        e->MenuOps.push_back(
            CurveWidgets::TextButton(e->SegMenu, key, key, x, 70.0f, [e, k] { e->MakeInterpolation(k); }));
        x += 74.0f;
    }
    e->CurveMenu = menu("CurveMenu");
    CurveWidgets::TextButton(e->CurveMenu, "ZoomIn", "+", 0.0f, 44.0f, [e] { e->OnZoom(0.1f); });
    CurveWidgets::TextButton(e->CurveMenu, "ZoomOut", "-", 48.0f, 44.0f, [e] { e->OnZoom(-0.1f); });
    CurveWidgets::TextButton(e->CurveMenu, "Reset", "_curve_reset_view", 96.0f, 130.0f, [e] { e->ResetZoom(); });
    e->MenuIcon = CurveWidgets::TextButton(tools->Owner(), "MenuIcon", "...", 0.0f, 48.0f,
                                           [e] { e->OnClickMainMenu(); });
    ShellWidgets::Place(e->MenuIcon->Owner(), {1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}, {-4.0f, 0.0f},
                        {48.0f, kToolRow - 10.0f});

    // The graph: the grid and the play-head lines in the content, then the lines, then the handles.
    const float top = UIParamHeader::TitleHeight + UIParamHeader::StripHeight + kToolRow;
    e->GridBkg = ShellWidgets::Area(o, "Viewport", top, 0.0f, style.DarkColor());
    // The background has to be hit by the pointer, or presses on empty graph space would not reach
    // the editor for selecting and panning.
    e->GridBkg->raycastTarget = true;
    e->Viewport = RectOf(e->GridBkg->Owner());
    e->CurveCanvas = e->Viewport;
    for (int i = 1; i < 4; ++i) {
        Engine::SceneObject* g = Engine::UI::CreateUiObject("GridLine", e->Viewport->Owner());
        // The grid lines sit at a quarter, half and three quarters of the viewport's height. They
        // are tied to the view and not to values, so zooming and panning leave them in place.
        ShellWidgets::Place(g, {0.0f, i / 4.0f}, {1.0f, i / 4.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 1.0f});
        auto* gi = g->AddComponent<Image>();
        gi->color = style.Bkg(1);
        gi->raycastTarget = false;
    }
    Engine::SceneObject* content = Engine::UI::CreateUiObject("Content", e->Viewport->Owner());
    // Pinned to the viewport's left edge with zero width; SyncScroll gives it its real width and
    // slides it sideways.
    e->Content = ShellWidgets::Place(content, {0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    e->Indicator = VLine(content, "Indicator", style.FrameColor1());
    e->PlayIndicator = VLine(content, "PlayIndicator", style.HighlightColor2());
    // Lines and handles stay inside the graph when a zoom or pan takes them past its edges.
    e->LineRoot = ShellWidgets::Area(o, "Lines", top, 0.0f, glm::vec4(0.0f))->Owner();
    e->LineRoot->AddComponent<Engine::UI::RectMask2D>();
    Image* handles = ShellWidgets::Area(o, "Handles", top, 0.0f, glm::vec4(0.0f));
    // The handles area covers the whole graph, so it must not take raycasts itself or it would
    // block the background below it.
    handles->raycastTarget = false;
    handles->Owner()->AddComponent<Engine::UI::RectMask2D>();
    for (Engine::SceneObject* m : {e->HandlerMenu, e->SegMenu, e->CurveMenu}) m->SetActive(false);
    o->SetActive(false);
    return e;
}

int UICurveEditor::CurveCount() const {
    if (auto* g = dynamic_cast<GroupParam*>(param_.get())) return static_cast<int>(g->Params.size());
    return 1;
}

// One segment more than there are keys: the stretch before the first, those between, and the one
// after the last. Three keys give 4 segments; no keys, or no parameter, give 1.
int UICurveEditor::SegCount() const { return param_ ? static_cast<int>(param_->GetKeyFrames(false).size()) + 1 : 1; }

bool UICurveEditor::IsSyncParam() const {
    auto* g = dynamic_cast<GroupParam*>(param_.get());
    return g && g->CanSync && g->Sync;
}

// Returns one key list per channel, or a single list for a parameter that is not a group. The
// lists are copies but the keys are shared, so editing a key reaches the parameter while adding to
// or sorting a list does not.
std::vector<std::vector<std::shared_ptr<PKeyFrame>>> UICurveEditor::channelKeys() const {
    std::vector<std::vector<std::shared_ptr<PKeyFrame>>> out;
    if (!param_) return out;
    if (auto* g = dynamic_cast<GroupParam*>(param_.get()))
        for (auto& c : g->Params) out.push_back(c->KeyFrames);
    else out.push_back(param_->GetKeyFrames(false));
    return out;
}

// --- mapping ---

void UICurveEditor::visibleBand(float& lo, float& hi) const {
    // Zoom cuts the same share off both ends of the range, then Offset shifts the band in value
    // units. With a range of 0 to 10, Zoom 0.1 and Offset 0.5, the band is 1.5 to 9.5.
    const float lower = min_ + (max_ - min_) * Zoom;
    const float upper = min_ + (max_ - min_) * (1.0f - Zoom);
    lo = Offset + std::min(lower, upper);
    hi = Offset + std::max(lower, upper);
}

float UICurveEditor::Pad() const { return 0.1f * Viewport->WorldRect().height; }

// While RefreshCurve runs this returns the frozen copy, which spares reading the rectangles again
// for each mapped point.
UICurveEditor::Mapping UICurveEditor::mapping() const {
    return frozen_ ? *frozen_ : Mapping{Content->WorldRect(), Pad()};
}

glm::vec2 UICurveEditor::DataToScreen(glm::vec2 data) const {
    float lo, hi;
    visibleBand(lo, hi);
    // A band of no height would divide by zero, so its values are drawn at mid height. Otherwise
    // the band fills the content between the two margins: with height 200 and a pad of 20, the
    // middle value lands at 20 + 0.5 * 160 = 100.
    const float g = std::fabs(lo - hi) < FLT_MIN ? 0.5f : (data.y - lo) / (hi - lo);
    const float x = CurveTime::ToView(param_ ? param_->Node() : nullptr, data.x);
    const auto [c, pad] = mapping();
    return {c.x + c.width * x, c.y + pad + g * (c.height - 2.0f * pad)};
}

// Undoes DataToScreen inside the band only. In the margins a point at 1.1 band heights reads as
// 1.01, so converting there and back does not return the same point. The lower limits on the
// divisors cover a content that has no size yet.
glm::vec2 UICurveEditor::ScreenToData(glm::vec2 s) const {
    float lo, hi;
    visibleBand(lo, hi);
    const auto [c, pad] = mapping();
    const float x = CurveTime::FromView(param_ ? param_->Node() : nullptr, (s.x - c.x) / std::max(c.width, 1e-6f));
    float m = (s.y - c.y - pad) / std::max(c.height - 2.0f * pad, 1e-6f);
    // Ten times slower in the margins above and below the band.
    if (m > 1.0f) m = 1.0f + (m - 1.0f) * 0.1f;
    else if (m < 0.0f) m *= 0.1f;
    return {x, lo + (hi - lo) * m};
}

// Finds the value range of the keys that matter to the visible part of the graph. Keys of all
// channels are gathered in one list, but on-screen positions come from the first channel's
// handles, looked up by key index.
void UICurveEditor::RefreshBound(float& mn, float& mx, bool considerCP) {
    struct Gathered {
        std::shared_ptr<PKeyFrame> key;
        size_t index;
    };
    std::vector<Gathered> keys;
    for (const auto& channel : channelKeys())
        for (size_t i = 0; i < channel.size(); ++i) keys.push_back({channel[i], i});
    mn = FLT_MAX;
    mx = -FLT_MAX;
    int count = 0;
    const std::vector<UICurveHandler*>* first = CurveHandlers.empty() ? nullptr : CurveHandlers.front().get();
    auto handleAt = [&](size_t j) -> UICurveHandler* {
        const size_t idx = keys[j].index;
        return first && idx < first->size() ? (*first)[idx] : nullptr;
    };
    const Engine::UI::UiRect view = Viewport->WorldRect();
    for (size_t j = 0; j < keys.size(); ++j) {
        UICurveHandler* h = handleAt(j);
        UICurveHandler* hn = handleAt(j + 1 < keys.size() ? j + 1 : j);
        UICurveHandler* hp = handleAt(j > 0 ? j - 1 : 0);
        // A key is dropped only when its neighbour on the side facing the view is also outside.
        // The nearest key beyond each edge therefore still counts, since the curve from it runs
        // into view.
        if (h && hn && h->ScreenPos().x < view.x && hn->ScreenPos().x < view.x) continue;
        if (h && hp && h->ScreenPos().x > view.Max().x && hp->ScreenPos().x > view.Max().x) continue;
        const PKeyFrame& k = *keys[j].key;
        mn = std::min(mn, k.Y());
        mx = std::max(mx, k.Y());
        ++count;
        using H = PKeyFrame::EHandle;
        if (considerCP && (k.Handle == H::Bezier || k.Handle == H::AutoBezier)) {
            // CP0 and CP1 are offsets from the key, so the key's value is added. A key that is its
            // own Prev or Next has no neighbour on that side, and that tangent is left out of the
            // range.
            if (k.Prev() != &k) {
                mn = std::min(mn, k.Y() + k.CP0.y);
                mx = std::max(mx, k.Y() + k.CP0.y);
            }
            if (k.Next() != &k) {
                mn = std::min(mn, k.Y() + k.CP1.y);
                mx = std::max(mx, k.Y() + k.CP1.y);
            }
        }
    }
    // The total is brought back to keys per channel: three channels with one key each give 3 / 3 =
    // 1. Fewer than two keys, or keys all at one value, span no usable range, so the parameter's
    // own range replaces it; this also clears the FLT_MAX start values when no key was counted.
    if (dynamic_cast<GroupParam*>(param_.get())) count /= std::max(CurveCount(), 1);
    if ((count < 2 || std::fabs(mn - mx) <= FLT_MIN) && param_) param_->GetRange(mn, mx);
}

// --- life cycle ---

void UICurveEditor::Activate(const ParamPtr& param, UIParamEditor* owner) {
    // The parameter must not be null, as it is used below without a check. Zoom and Offset keep
    // their earlier values, while hidden channels are shown again.
    param_ = param;
    Parent->SetActive(true);
    if (auto& ctx = OpenProject::Current().Context) ctx->SetUIState(EUIState::Curve);
    BuildHeader(owner, "_editor_curve");
    ParamHide = {false, false, false};
    buildIn_ = 2; // the graph is built once the layout has settled, two frames on
    param_->SetAutoKey(true);
    PlayIndicator->Owner()->SetActive(false);
    lastSelectedHandlerCount_ = lastSelectedSegCount_ = 0;
    if (param_->Node()) UpdateIndicatorPos(param_->Node()->GetLocalTimeP());
    HandlerMenu->SetActive(false);
    SegMenu->SetActive(false);
    CurveMenu->SetActive(false);
    // Set last, so a SyncScroll arriving during the setup above returns at once.
    live_ = true;
}

// ResetCurve must come before RefreshCurve, which does nothing without handles. SyncScroll then
// sets the content's width and redraws, because the time axis is mapped through that width.
void UICurveEditor::build() {
    Content->SetSizeDelta({Content->SizeDelta().x, 0.0f});
    ResetCurve();
    lastSelectedHandlerCount_ = -1;
    CheckShowMenu();
    RefreshCurve();
    if (param_ && param_->Node()) UpdateIndicatorPos(param_->Node()->GetLocalTimeP());
    SyncScroll();
    RefreshCurveMenu();
}

void UICurveEditor::Deactivate() {
    // Makes a repeated call harmless. A drag still running is closed first, so its edit does not
    // stay open once its handle is gone; clearing buildIn_ also cancels a build that is still
    // waiting.
    if (!live_) return;
    if (inDragHandler_ || inDragCP_) {
        edit_.End();
        UIParamEditor::EndGesture();
    }
    inDragHandler_ = inDragCP_ = false;
    destroyCurve();
    Parent->SetActive(false);
    live_ = false;
    buildIn_ = -1;
}

void UICurveEditor::destroyCurve() {
    CurveSegs.clear(); // segments destroy their lines
    for (auto& channel : CurveHandlers)
        for (UICurveHandler* h : *channel) h->Destroy();
    CurveHandlers.clear();
    // These lists and the two pointers below hold raw pointers into the curve, so they must be
    // emptied together with it.
    selectedHandlers_.clear();
    synedHandlers_.clear();
    curHandler_ = nullptr;
    curCP_ = nullptr;
}

void UICurveEditor::ResetCurve() {
    destroyCurve();
    Engine::SceneObject* handleRoot = Viewport->Owner()->Parent()->FindChild("Handles");
    const auto channels = channelKeys();
    for (size_t i = 0; i < channels.size(); ++i) {
        // The list lives on the heap because each handle is given its address; growing
        // CurveHandlers moves the unique_ptr but not the list. Init runs in a second loop, when
        // the channel's list is already full.
        auto handlers = std::make_unique<std::vector<UICurveHandler*>>();
        for (const auto& key : channels[i]) {
            Engine::SceneObject* h = Engine::UI::UiPool::CreateNewObj(UICurveHandler::Template, handleRoot);
            auto* handler = h ? h->GetComponent<UICurveHandler>() : nullptr;
            if (!handler) continue;
            handlers->push_back(handler);
        }
        CurveHandlers.push_back(std::move(handlers));
        std::vector<UICurveHandler*>& list = *CurveHandlers.back();
        for (size_t k = 0; k < list.size(); ++k) list[k]->Init(this, channels[i][k], &list);
        std::vector<std::unique_ptr<UICurveSeg>> segs;
        for (size_t s = 0; s <= channels[i].size(); ++s)
            segs.push_back(std::make_unique<UICurveSeg>(static_cast<int>(i), static_cast<int>(s), this));
        for (auto& s : segs) s->Select(false);
        CurveSegs.push_back(std::move(segs));
    }
    for (auto& channel : CurveHandlers)
        for (UICurveHandler* h : *channel) {
            h->Select(false);
            h->Hover(false);
            h->OnSelected();
        }
}

void UICurveEditor::RefreshCurve() {
    if (CurveHandlers.empty()) return;
    // The range comes first, since every point drawn below is mapped through min_ and max_.
    RefreshBound(min_, max_, true);
    frozen_ = Mapping{Content->WorldRect(), Pad()};
    const int channels = dynamic_cast<GroupParam*>(param_.get()) ? static_cast<int>(CurveHandlers.size()) : 1;
    for (int i = 0; i < channels && i < static_cast<int>(CurveHandlers.size()); ++i) {
        // Channels past the third share the third one's flag. A lone curve is never hidden, as it
        // has no toggle to bring it back.
        const bool hide = ParamHide[static_cast<size_t>(std::min(i, 2))] && CurveHandlers.size() > 1;
        for (UICurveHandler* h : *CurveHandlers[static_cast<size_t>(i)]) {
            h->Hide(hide);
            h->Draw();
        }
        for (auto& s : CurveSegs[static_cast<size_t>(i)]) {
            s->Hide(hide);
            s->Draw();
        }
    }
    // Must be dropped after the redraw, or later mappings would go on using this rectangle after a
    // scroll or resize.
    frozen_.reset();
    const Engine::UI::UiRect c = Content->WorldRect();
    GridWidth = c.width;
    GridHeight = c.height;
    float pmin = param_->Min, pmax = param_->Max;
    if (auto* g = dynamic_cast<GroupParam*>(param_.get()); g && !g->Params.empty()) {
        pmin = g->Params.front()->Min;
        pmax = g->Params.front()->Max;
    }
    // The share of the parameter's full range that the automatic range covers: 0 to 5 out of 0 to
    // 10 gives 0.5. A group takes its limits from its first channel.
    GridRatio = std::max(std::fabs((max_ - min_) / (pmax - pmin)), 0.001f);
}

void UICurveEditor::RefreshView() {
    Content->SetSizeDelta({Content->SizeDelta().x, 0.0f});
    Content->SetAnchoredPosition({0.0f, 0.0f});
    SyncScroll();
}

void UICurveEditor::RefreshKeyFrames() {
    RefreshCurve();
    if (header_) header_->RefreshKeyFrames();
}

void UICurveEditor::ResetKeyFrames() {
    if (header_) header_->ResetKeyFrames();
}

// Keys and handles are sorted together because RefreshBound matches a handle to its key by index.
// The stable sort keeps handles at equal times in their present order, so they don't swap during a
// drag.
void UICurveEditor::SortKeyFrames() {
    auto* g = dynamic_cast<GroupParam*>(param_.get());
    for (size_t i = 0; i < CurveHandlers.size(); ++i) {
        Data::AnimParam* channel = g && i < g->Params.size() ? g->Params[i].get() : param_.get();
        channel->SortOwnKeys();
        auto& list = *CurveHandlers[i];
        std::stable_sort(list.begin(), list.end(),
                         [](UICurveHandler* a, UICurveHandler* b) { return a->KeyFrame->X() < b->KeyFrame->X(); });
    }
    if (header_) header_->SortKeyFrames();
}

void UICurveEditor::ClampControlPoints() {
    for (auto& channel : CurveHandlers)
        for (UICurveHandler* h : *channel) h->RefreshState();
}

void UICurveEditor::SyncScroll() {
    if (!live_ || !param_) return;
    float a = std::clamp(UIPropContainer::TimeBarScroll().x, 0.0f, 1.0f);
    const auto& ctx = OpenProject::Current().Context;
    const auto* node = CurveTime::AsNode(param_->Node());
    // With a group layer open, the scroll is a fraction of the group's time and is converted to
    // the parameter's own layer. For a group of length 10 at 0 and a layer of length 4 at 2, a
    // scroll of 0.5 becomes (5 + 0 - 2) / 4 = 0.75.
    if (ctx && ctx->Node && ctx->Node->ChildList.has_value() && node && ctx->Node.get() != node &&
        node->GetTimeLineDuration() > 0.0f)
        a = (a * ctx->Node->GetTimeLineDuration() + ctx->Node->GetTimeLinePos() - node->GetTimeLinePos()) /
            node->GetTimeLineDuration();
    const float viewport = Viewport->Width();
    // A viewport of 400 at zoom 3 makes the content 1200 wide, and a scroll of 0.75 then moves it
    // to -600. Content no wider than the viewport stays at 0.
    const float width = viewport * UIStyle::Instance().TimeLineZoom;
    Content->SetSizeDelta({width, Content->SizeDelta().y});
    Content->SetAnchoredPosition({-a * std::max(width - viewport, 0.0f), Content->AnchoredPosition().y});
    // The lines were placed in fractions of the content's width, which may only now be known.
    placeIndicators();
    if (!CurveSegs.empty()) RefreshCurve();
    if (header_) header_->SyncScroll();
}

// Works from the stored fractions, so it can be called again whenever the content's width changes.
// A view position of 0.25 in a content 1200 wide puts the line at 300.
void UICurveEditor::placeIndicators() {
    const auto* node = param_ ? param_->Node() : nullptr;
    Engine::UI::RectTransform* r = RectOf(Indicator->Owner());
    r->SetAnchoredPosition({CurveTime::ToView(node, indicatorP_) * Content->Width(), r->AnchoredPosition().y});
    RectOf(PlayIndicator->Owner())
        ->SetAnchoredPosition({CurveTime::ToView(node, playIndicatorP_) * Content->Width(), r->AnchoredPosition().y});
}

void UICurveEditor::UpdateIndicatorPos(float p) {
    indicatorP_ = p;
    placeIndicators();
    if (header_) header_->UpdateIndicatorPos(p);
}

void UICurveEditor::ShowPlayIndicatorPos(bool active, float p) {
    PlayIndicator->Owner()->SetActive(active);
    playIndicatorP_ = p;
    placeIndicators();
    if (header_) header_->ShowPlayIndicatorPos(active, p);
}

void UICurveEditor::OnZoom(float delta) {
    // At the limit of 0.4 the band still shows the middle fifth of the range; at 0.5 its two ends
    // would meet.
    Zoom = std::clamp(Zoom + delta, 0.0f, 0.4f);
    if (owner_ && owner_->CurveEditor()) owner_->CurveEditor()->RefreshCurve();
    else RefreshCurve();
}

void UICurveEditor::OnMove(glm::vec2 delta) {
    // Only the vertical part counts, as sideways movement belongs to the time bar's scroll. The
    // limits are in value units and do not scale with the range.
    Offset = std::clamp(Offset + delta.y, -0.5f, 0.5f);
    if (owner_ && owner_->CurveEditor()) owner_->CurveEditor()->RefreshCurve();
    else RefreshCurve();
}

void UICurveEditor::ResetZoom() {
    Zoom = 0;
    Offset = 0;
    if (owner_ && owner_->CurveEditor()) owner_->CurveEditor()->RefreshCurve();
    else RefreshCurve();
}

void UICurveEditor::OnScroll(Engine::UI::PointerEventData& e) {
    if (!param_ || e.scrollDelta.y == 0.0f || !Viewport->ContainsScreenPoint(e.position)) return;
    // A notch is half a step of the zoom buttons.
    OnZoom(e.scrollDelta.y * 0.05f);
    e.Use();
}

void UICurveEditor::OnBeginDrag(Engine::UI::PointerEventData& e) {
    // Tests where the press began, since the pointer may have left the graph by the time the drag
    // is recognised. The OnDrag call below applies the distance already covered.
    panning_ = param_ && Viewport->ContainsScreenPoint(e.pressPosition);
    panStart_ = Offset;
    OnDrag(e);
}

void UICurveEditor::OnDrag(Engine::UI::PointerEventData& e) {
    if (!panning_) return;
    // The value pressed on stays under the pointer: measured at the middle, where the mapping is linear.
    const glm::vec2 c = Viewport->WorldRect().Center();
    // Both conversions contain the current Offset, so it cancels out and leaves the value distance
    // dragged since the press.
    const float dv = ScreenToData(c + (e.position - e.pressPosition)).y - ScreenToData(c).y;
    // OnMove adds to Offset, so it gets the difference to the target. Starting at 0.1 with 0.3
    // dragged, the target is -0.2. Counting from the press and not from the last event keeps
    // errors from adding up.
    OnMove({0.0f, panStart_ - dv - Offset});
}

void UICurveEditor::OnEndDrag(Engine::UI::PointerEventData&) { panning_ = false; }

void UICurveEditor::OnClickCurveMenu(int type) {
    if (type < 0 || type > 2) return;
    ParamHide[static_cast<size_t>(type)] = !ParamHide[static_cast<size_t>(type)];
    RefreshCurveMenu();
    RefreshCurve();
}

void UICurveEditor::RefreshCurveMenu() {
    // Everything is hidden first, so buttons left from a parameter with more channels don't
    // remain. A single curve then shows no toggles at all.
    for (size_t i = 0; i < 3; ++i) {
        ParamTexts[i]->Owner()->Parent()->SetActive(false);
        ParamFrames[i]->Owner()->SetActive(false);
    }
    const int n = CurveCount();
    if (n < 2) return;
    for (int i = 0; i < n && i < 3; ++i) {
        const size_t k = static_cast<size_t>(i);
        ParamTexts[k]->Owner()->Parent()->SetActive(true);
        ParamTexts[k]->color = ParamHide[k] ? glm::vec4(1.0f) : UIStyle::Instance().PaletteColor(0);
        ParamFrames[k]->Owner()->SetActive(!ParamHide[k]);
    }
}

// --- frame steps ---

void UICurveEditor::Update() {
    // Activate sets 2, so the build runs in the second Update after it. The value then goes to -1,
    // which is what lets LateUpdate start checking the menus.
    if (buildIn_ > 0 && --buildIn_ == 0) {
        buildIn_ = -1;
        build();
    }
    // Called each frame and not per pointer event, using the position last given to
    // SetDragPointer.
    stepDrag();
}

void UICurveEditor::LateUpdate() {
    // Waits for the build, because until then the handles and segments may still be those of the
    // previous parameter.
    if (live_ && buildIn_ < 0) CheckShowMenu();
}

} // namespace Quorvel::UI
