/*
 * Edits a list of points on screen, either as a polygon or as a Bezier path whose points carry
 * tangents. Activate takes a Setup and builds handlers for the points and a line for each handler;
 * Refresh and Draw then place them from the params. Presses and drags on the bare surface add
 * points, pull out tangents or draw a selection box, while the menu and the keys act on the
 * selected handlers. Structural edits run inside ParamEdit::Apply, and moves run through edit_ as
 * Begin, Step and End. OnPointerDown has to come first, since the tap and the drag both use the
 * position and line it stores.
 */
#include "ui/tools/UIPathEditor.h"

#include "ui/hooks/EditorEvents.h"
#include "ui/props/ParamEdit.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "ui/kit/UIStyle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PKeyFrame.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"
#include "model/params/ParamServices.h"
#include "model/tracking/DataTracking.h"
#include "model/tracking/TrackingServices.h"
#include "props/shapes/views/ViewShape.h"
#include "props/shapes/views/ViewVectorGraphics.h"
#include "ui/props/PropKinds.h"
#include "ui/props/UIParamItem.h"
#include "ui/props/UIPropItem.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/viewport/UISelectionBox.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/tools/ToolPool.h"
#include "ui/tools/ToolSpace.h"
#include "ui/tools/UIPathHandler.h"
#include "ui/kit/PressDrag.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Quorvel::UI {

// Fills a Setup from a whole path param. The lists are shared with the path, not cloned, so an
// edit made through the Setup changes the path itself. The path must not be null; a null
// vectorGraphics falls back to the shared one.
UIPathEditor::Setup UIPathEditor::Setup::OnPath(const std::shared_ptr<Data::NData>& data, UIPropItem* prop,
                                                const std::shared_ptr<Logic::Node>& node,
                                                const std::shared_ptr<Data::PPath>& path,
                                                Shapes::ViewVectorGraphics* vectorGraphics) {
    Setup s;
    s.data = data;
    s.vectorGraphics = vectorGraphics ? vectorGraphics : Shapes::ViewVectorGraphics::Shared();
    s.prop = prop;
    s.node = node;
    s.path = path;
    s.points = path->P0s;
    s.p1s = path->P1s;
    s.p2s = path->P2s;
    s.vps = path->HandleTypes;
    s.pathClosed = path->Closed;
    s.center = path->center_;
    s.rotation = path->rotation_;
    s.scale = path->scale_;
    return s;
}

using Engine::UI::PointerEventData;
namespace TS = ToolSpace;

namespace {
constexpr float kDegToRad = 0.017453292f;

// Reads a param as a 2D value. Null or a param of another type gives zero.
glm::vec2 ValueOf(const std::shared_ptr<Data::BaseParam>& p) {
    auto v = std::dynamic_pointer_cast<Data::PVector2>(p);
    return v ? v->EvalVec2() : glm::vec2(0.0f);
}
// Gives the list's i-th entry as a vector param, or null when the list is missing, the index is
// past the end or the entry has another type.
std::shared_ptr<Data::PVector2> Vec(const std::shared_ptr<Data::PList>& list, size_t i) {
    return list && i < list->List.size() ? std::dynamic_pointer_cast<Data::PVector2>(list->List[i]) : nullptr;
}
glm::vec2 Lerp(glm::vec2 a, glm::vec2 b, float t) { return a + (b - a) * t; }
} // namespace

// ---------------------------------------------------------------- building

void UIPathEditor::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

void UIPathEditor::Build() {
    // A fully transparent image that still takes raycasts, so presses on empty parts of the
    // surface reach the editor.
    auto* area = Owner()->AddComponent<Engine::UI::Image>();
    area->color = glm::vec4(0.0f);
    area->raycastTarget = true;
    HandleMenu = Engine::UI::CreateUiObject("HandleMenu", Owner());
    auto* r = Engine::UI::RectOf(HandleMenu);
    r->SetAnchors({0, 1}, {0, 1});
    r->SetPivot({0, 1});
    // The size here hardly matters for the layout: ActivateMenu places and sizes each button
    // itself.
    r->SetSizeDelta({10, 40});
    r->SetAnchoredPosition({8, -8});
    auto button = [this](const char* name, const char* key, int code) {
        return ShellWidgets::TextButton(HandleMenu, name, Extension::LocString(key),
                                        [this, code] { OnClickHandleMenu(code); });
    };
    MenuLinear = button("MenuLinear", "_path_linear", kTypeBase + 0);
    MenuBezier = button("MenuBezier", "_path_bezier", kTypeBase + 1);
    MenuAutoBezier = button("MenuAutoBezier", "_path_auto_bezier", kTypeBase + 2);
    MenuKeyFrame = button("MenuKeyFrame", "_path_add_key", kAddKey);
    MenuDelete = button("MenuDelete", "_delete", kDelete);
    MenuMakeCircle = button("MenuMakeCircle", "_path_make_circle", kMakeCircle);
    MenuMakeSquare = button("MenuMakeSquare", "_path_make_square", kMakeSquare);
    Tip = ShellWidgets::Text(Owner(), "Tip", Extension::LocString("_path_tip"), 22.0f, Engine::UI::HAlign::Center);
    auto* tr = Engine::UI::RectOf(Tip->Owner());
    tr->SetAnchors({0, 0}, {1, 0});
    tr->SetPivot({0.5f, 0});
    tr->SetSizeDelta({0, 40});
    tr->SetAnchoredPosition({0, 12});
    // The tip lies over the surface, so it must not take the presses meant for it.
    Tip->raycastTarget = false;
    Tip->Owner()->SetActive(false);
}

bool UIPathEditor::IsOn() const { return Owner()->ActiveSelf(); }

bool UIPathEditor::IsPolygonDeform() const { return IsKind(s_.data.get(), "DataPolygonDeform"); }

bool UIPathEditor::Closed() const { return s_.pathClosed && s_.pathClosed->Boolean(); }

// The hook may be unset, which counts as not tracking. The pointer and drag handlers return early
// while this is true.
bool UIPathEditor::tracking() {
    auto& t = Logic::TrackingServices::Get();
    return t.IsTracking && t.IsTracking();
}

// ---------------------------------------------------------------- frames

glm::vec2 UIPathEditor::worldOfNormalised(glm::vec2 n) const {
    // Scales the 0..1 position up to pixels first, as RTToWorld works on the render target: at
    // 1920 by 1080, (0.5, 0.5) is passed as (960, 540).
    ProjectConfig& c = ProjectConfig::Instance();
    return glm::vec2(
        s_.vectorGraphics->RTToWorld(n * glm::vec2(c.ResWidth(), c.ResHeight()), c.ResWidth(), c.ResHeight()));
}

glm::vec2 UIPathEditor::normalisedOfWorld(glm::vec2 w) const {
    ProjectConfig& c = ProjectConfig::Instance();
    const glm::vec3 rt = s_.vectorGraphics->WorldToRT(glm::vec3(w, 0.0f), c.ResWidth(), c.ResHeight());
    // The floor of 1 keeps a zero resolution from dividing by zero.
    return glm::vec2(rt) / glm::vec2(std::max(c.ResWidth(), 1), std::max(c.ResHeight(), 1));
}

namespace {
// The param is in degrees and the result in radians. These three helpers give neutral values for a
// missing param: no rotation, scale one and the middle of the picture.
float RotationOf(const std::shared_ptr<Data::PFloat>& p) { return p ? p->Eval() * kDegToRad : 0.0f; }
float ScaleOf(const std::shared_ptr<Data::PFloat>& p) { return p ? p->Eval() : 1.0f; }
glm::vec2 CentreOf(const std::shared_ptr<Data::PVector2>& c) { return c ? c->EvalVec2() : glm::vec2(0.5f); }
} // namespace

glm::vec2 UIPathEditor::PointToScreen(glm::vec2 p) { return TangentToScreen(p, glm::vec2(0.0f)); }

// Maps a point p plus an offset q from it to the screen, so a tangent's end follows the same
// rotation, scale and centre as its point. With q at zero it is the plain point mapping. Tracking
// is applied last, on the normalised position, after the path's own transform.
glm::vec2 UIPathEditor::TangentToScreen(glm::vec2 p, glm::vec2 q) {
    const float r = RotationOf(s_.rotation), s = ScaleOf(s_.scale);
    glm::vec2 n;
    if (VectorMode()) {
        // In vector mode points are offsets from the centre in world units, so rotation and scale
        // happen in world space and only the sum is turned back into 0..1.
        const glm::vec2 c = worldOfNormalised(CentreOf(s_.center));
        n = normalisedOfWorld(c + TS::Rotate(p, r) * s + TS::Rotate(q, r) * s);
    } else {
        const glm::vec2 centre = CentreOf(s_.center);
        const glm::vec2 f = transform_ ? transform_->GetViewportFixRatio(false) : glm::vec2(1.0f);
        const glm::vec2 v = p + q;
        // Otherwise points are 0..1 values that turn about (0.5, 0.5). Multiplying by f before the
        // rotation and dividing after it keeps a non-square view from skewing the shape. With
        // centre (0.5, 0.5), no rotation, f of one and scale 2, x = 0.75 gives 0 + 0.25 * 2 + 0.5
        // = 1.0.
        n = (centre - glm::vec2(0.5f)) + TS::Rotate((v - glm::vec2(0.5f)) * f, r) * s / f + glm::vec2(0.5f);
    }
    if (s_.trackingData) n = s_.trackingData->ApplyTo(n);
    return TS::ToScreen(transform_, n);
}

// Undoes the centre, scale and rotation of TangentToScreen in reverse order: subtract the centre,
// divide by the scale, then rotate by the negative angle. In the example there, x = 1.0 comes back
// as 0.5 / 2 + 0.5 = 0.75.
glm::vec2 UIPathEditor::ScreenToPoint(glm::vec2 screen) {
    const float r = RotationOf(s_.rotation), s = ScaleOf(s_.scale);
    const glm::vec2 n = TS::ToValue(transform_, screen);
    // Stops a scale at or near zero from dividing by zero. A larger negative scale keeps its sign,
    // so a mirrored path still maps back to the right side.
    const float sc = std::abs(s) > 1e-6f ? s : 1e-6f;
    if (VectorMode()) {
        const glm::vec2 c = worldOfNormalised(CentreOf(s_.center));
        return TS::Rotate((worldOfNormalised(n) - c) / sc, -r);
    }
    const glm::vec2 f = transform_ ? transform_->GetViewportFixRatio(false) : glm::vec2(1.0f);
    return TS::Rotate((n - CentreOf(s_.center)) * f / sc, -r) / f + glm::vec2(0.5f);
}

// With a view, the view decides where the point lies and the path's own centre, rotation and scale
// are not used here; without one the point goes through PointToScreen.
glm::vec2 UIPathEditor::PointScreenOf(Data::PVector2& point) {
    if (!s_.view) return PointToScreen(point.EvalVec2());
    const glm::vec2 w = s_.view->GetWPos(point);
    return transform_ ? transform_->ToWorld(w) : w;
}

// Writes a screen position into the point through the view. Returns false and leaves the point
// alone when there is no view, so the caller's own conversion stands.
bool UIPathEditor::WritePointFromView(Data::PVector2& point, glm::vec2 screen) {
    if (!s_.view) return false;
    const glm::vec2 local = transform_ ? transform_->ToLocal(screen) : screen;
    s_.view->SetWpos(glm::vec3(local, 0.0f), point);
    return true;
}

// ---------------------------------------------------------------- switching

void UIPathEditor::clear() {
    ToolPool::Release(centerHandler_);
    for (UIPathHandler* h : handlers_) h->Destroy();
    ToolPool::ReleaseAll(handlers_);
    DestroyLines(lines_);
}

// Switches the editor to a new setup and rebuilds all that is on screen. The old handlers are
// released first, and s_ and transform_ are set before any new handler is activated, as the
// coordinate mappings read both.
void UIPathEditor::Activate(const Setup& setup) {
    clear();
    s_ = setup;
    Data::NData* space = s_.data.get();
    transform_ = TS::TransformFor(s_.node.get(), space);
    Owner()->SetActive(true);
    const auto& ctx = OpenProject::Current().Context;
    const bool mini = ctx && ctx->IsMINI();
    // In the mini context neither the list row nor the point rows are looked up, so listUI_ and
    // the rows given to the handlers are null there.
    listUI_ = !mini && s_.prop && s_.points ? s_.prop->FindParam(s_.points) : nullptr;
    centerHandler_ = ToolPool::Get<UIHandler>("Pos", Owner());
    if (centerHandler_) {
        centerHandler_->Activate(this, true);
        centerHandler_->Owner()->SetActive(false);
    }
    bool anySelected = false;
    const size_t n = s_.points ? s_.points->List.size() : 0;
    for (size_t i = 0; i < n; ++i) {
        auto* h = ToolPool::Get<UIPathHandler>("PathHandler", Owner());
        if (!h) continue;
        // p2s[i] belongs to the segment that leaves point i, and so is the tangent arriving at
        // point i + 1. A handler therefore takes its incoming tangent from the previous index:
        // with four points, handler 0 uses p2s[3].
        const size_t prev = i == 0 ? n - 1 : i - 1;
        auto type = VectorMode() && s_.vps && i < s_.vps->List.size()
                        ? std::dynamic_pointer_cast<Data::PEnum>(s_.vps->List[i])
                        : nullptr;
        h->Activate(this, static_cast<int>(i), Vec(s_.points, i), type, VectorMode() ? Vec(s_.p1s, i) : nullptr,
                    VectorMode() ? Vec(s_.p2s, prev) : nullptr, mini ? nullptr : RowOf(s_.points->List[i]));
        anySelected = anySelected || h->Selected;
        handlers_.push_back(h);
    }
    ActivateMenu(anySelected);
    // The lines must exist before Refresh, whose Draw only places lines already in lines_.
    rebuildLines();
    Refresh();
    dragged_ = false;
    UpdateTip();
    addKeys();
}

// Takes the shortcuts off before the handlers go, then hides the selection box, which belongs to
// the region and not to this editor.
void UIPathEditor::Deactivate() {
    removeKeys();
    clear();
    if (UISelectionBox* box = Region ? Region->SelectionBoxMade() : nullptr) box->Hide();
    Owner()->SetActive(false);
}

// Through the event system, so that typing into a field never reaches them; the same as the
// menu's Delete, which the polygon deform does not offer.
void UIPathEditor::addKeys() {
    Engine::UI::EventSystem* events = Engine::UI::EventSystem::Current();
    // Already registered with this event system, so a repeated Activate does not add the keys
    // twice.
    if (!events || (keys_.Get() == events && !keyIds_.empty())) return;
    removeKeys();
    keys_ = Engine::Handle<Engine::UI::EventSystem>(events);
    for (Engine::Key key : {Engine::Key::Delete, Engine::Key::Backspace})
        keyIds_.push_back(events->AddShortcut(key, false, false, [this] {
            if (Owner()->ActiveSelf() && !IsPolygonDeform()) OnClickHandleMenu(kDelete);
        }));
}

void UIPathEditor::removeKeys() {
    // The event system may be gone by now; the stored ids are dropped either way, since they mean
    // nothing to another system.
    if (Engine::UI::EventSystem* events = keys_.Get())
        for (int id : keyIds_) events->RemoveShortcut(id);
    keys_ = nullptr;
    keyIds_.clear();
}

UIParamItem* UIPathEditor::RowOf(const std::shared_ptr<Data::BaseParam>& p) const {
    return s_.prop && p ? s_.prop->FindParam(p) : nullptr;
}

void UIPathEditor::ExpandListRow() {
    if (listUI_ && !listUI_->Expanded()) listUI_->OnExpand();
}

// Makes one line per handler, where line i starts at handler i and runs to the next, the last one
// wrapping round to the first. An open path keeps that last line too, but Draw switches it off.
void UIPathEditor::rebuildLines() {
    DestroyLines(lines_);
    const float w = Config::Instance().LINE_WIDTH();
    for (size_t i = 0; i < handlers_.size(); ++i)
        lines_.push_back(ToolLine::Create({"polygon_line", 0.5f * w, UIStyle::Instance().PaletteColor(9)}, Owner()));
}

// Puts the centre handle at the tracked centre when there is tracking data, else at the centre
// param or the middle of the picture. With a view the handle is hidden, as the view then places
// the points.
void UIPathEditor::placeCenter() {
    if (!centerHandler_) return;
    if (s_.view) {
        centerHandler_->Owner()->SetActive(false);
        return;
    }
    glm::vec2 c = CentreOf(s_.center);
    if (s_.trackingData && s_.center) c = s_.trackingData->GetCenter(s_.center.get());
    centerHandler_->Place(TS::ToScreen(transform_, c));
}

void UIPathEditor::Refresh() {
    if (!IsOn()) return;
    // The handlers are brought up to date before Draw, because the lines take their ends from the
    // handlers' positions.
    for (UIPathHandler* h : handlers_) h->Refresh();
    Draw();
    placeCenter();
}

void UIPathEditor::Draw() {
    const size_t n = handlers_.size();
    for (size_t i = 0; i < n && i < lines_.size(); ++i) {
        UIPathHandler* a = handlers_[i];
        UIPathHandler* b = handlers_[(i + 1) % n];
        ToolLine& line = lines_[i];
        if (!VectorMode()) {
            // A polygon is always drawn closed, so its last line is shown as well; a single point
            // has no line.
            line.SetActive(n > 1);
            line.Straight(a->Position(), b->Position());
        } else {
            const bool drawn = n > 1 && (i + 1 < n || Closed());
            line.SetActive(drawn);
            // The curve leaves a along its CP0 and arrives at b along b's CP1.
            if (drawn) line.Bezier(a->Position(), ScreenPosOf(*a->CP0), ScreenPosOf(*b->CP1), b->Position());
        }
    }
    for (UIPathHandler* h : handlers_) h->Draw();
}

// Finds the line nearest to pos by comparing squared distances to the lines' sampled points.
// Returns its index and sets t to the place along it, or returns -1 with t at -1 when nothing is
// close enough. Inactive lines are skipped, so the closing gap of an open path cannot be hit.
int UIPathEditor::CheckClickOnLine(glm::vec2 pos, float& t) {
    t = -1.0f;
    if (handlers_.empty()) return -1;
    int best = -1;
    float bestD = FLT_MAX, bestT = -1.0f;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (!lines_[i].Active()) continue;
        const auto pts = lines_[i].Points();
        for (size_t k = 0; k < pts.size(); ++k) {
            const glm::vec2 d = pts[k] - pos;
            const float d2 = glm::dot(d, d);
            if (d2 < bestD) {
                bestD = d2;
                best = static_cast<int>(i);
                // t is the sample's share of the line: sample 5 of 21 gives 5 / 20 = 0.25. The
                // floor of 1 covers a line with a single sample.
                bestT = static_cast<float>(k) / static_cast<float>(std::max<size_t>(pts.size() - 1, 1));
            }
        }
    }
    const float h = handlers_.front()->Bkg ? Engine::UI::RectOf(handlers_.front()->Bkg->Owner())->WorldRect().height
                                           : 20.0f;
    // The limit scales with the handler's height and is wider off the PC. As distances are
    // squared, a height of 20 gives 0.3 * 400 = 120, about 11 units, or 0.6 * 400 = 240, about
    // 15.5 units.
    const float c = Env::IsPC() ? 0.3f : 0.6f;
    if (best < 0 || bestD >= c * h * h) return -1;
    t = bestT;
    return best;
}

// ---------------------------------------------------------------- selection and menu

void UIPathEditor::DeselectAll() {
    for (UIPathHandler* h : handlers_) h->Select(false);
}

// A drag or a press on an unselected handler makes it the only selected one. A press on one that
// is already selected, coming within kDoubleTap of its last click, deletes the point, except in a
// polygon deform.
void UIPathEditor::Select(UIPathHandler& handler, bool dragging) {
    ExpandListRow();
    if (dragging || !handler.Selected) {
        DeselectAll();
        handler.Select(true);
        ActivateMenu(true);
        return;
    }
    if (Widget::RealTime() - handler.LastClickedTime < kDoubleTap && !IsPolygonDeform()) DeletePoint(handler);
}

// Shows the buttons that fit the state and lays them out: point actions while something is
// selected, whole-shape actions while nothing is. A polygon deform gets no menu at all.
void UIPathEditor::ActivateMenu(bool selection) {
    if (!HandleMenu) return;
    if (IsPolygonDeform()) {
        HandleMenu->SetActive(false);
        return;
    }
    HandleMenu->SetActive(true);
    const bool vector = VectorMode();
    const struct {
        Engine::UI::Button* b;
        bool shown;
    } items[] = {{MenuLinear, selection && vector},
                 {MenuBezier, selection && vector},
                 {MenuAutoBezier, selection && vector},
                 {MenuKeyFrame, selection && !UIPathEditor::tracking() &&
                                    !(OpenProject::Current().Context && OpenProject::Current().Context->IsMINI())},
                 {MenuDelete, selection},
                 {MenuMakeCircle, !selection && vector},
                 {MenuMakeSquare, !selection && vector}};
    // The buttons share the editor's width, down to a size their words still fit, then wrap onto
    // a second row: a narrow (portrait) view keeps the whole menu inside it.
    constexpr float kGap = 8.0f, kMax = 180.0f, kMin = 120.0f, kHeight = 40.0f;
    // For a width of 400 the room is 384. Four buttons would get (384 - 24) / 4 = 90 each, which
    // is raised to 120; three then fit, ending at 376, and the fourth moves to the next row at y =
    // 48.
    const float room = std::max(kMin, Engine::UI::RectOf(Owner())->Width() - 2.0f * kGap);
    const int count = static_cast<int>(
        std::count_if(std::begin(items), std::end(items), [](const auto& it) { return it.shown; }));
    const float w = count > 0 ? std::clamp((room - kGap * static_cast<float>(count - 1)) / static_cast<float>(count),
                                           kMin, kMax)
                              : kMax;
    float x = 0.0f, y = 0.0f;
    for (const auto& it : items) {
        it.b->Owner()->SetActive(it.shown);
        if (!it.shown) continue;
        // The x test keeps the first button of a row from wrapping, and the half unit absorbs
        // rounding when the widths add up to exactly the room.
        if (x > 0.0f && x + w > room + 0.5f) {
            x = 0.0f;
            y += kHeight + kGap;
        }
        ShellWidgets::PlaceTopLeft(it.b->Owner(), x, y, w, kHeight);
        x += w + kGap;
    }
}

// Shows either the centre handle or the tip, depending on the mode. The tip is for a vector path
// with no handlers yet; the centre handle is for a polygon without a view.
void UIPathEditor::UpdateTip() {
    if (!VectorMode()) {
        if (Tip) Tip->Owner()->SetActive(false);
        if (centerHandler_) centerHandler_->Owner()->SetActive(!s_.view);
        placeCenter();
        return;
    }
    if (centerHandler_) centerHandler_->Owner()->SetActive(false);
    if (Tip) Tip->Owner()->SetActive(handlers_.empty());
}

void UIPathEditor::ResetPanels() { EditorEvents::RaiseEdited(OpenProject::Current().Context, true); }

// Gathers the params an undo step has to record. A path supplies its own list; otherwise it is the
// entries of the point and tangent lists, without the lists themselves or the handle types.
std::vector<std::shared_ptr<Data::BaseParam>> UIPathEditor::AllPathParams() const {
    if (s_.path) return s_.path->GetAllParamsForUndo();
    std::vector<std::shared_ptr<Data::BaseParam>> out;
    for (const auto& list : {s_.points, s_.p1s, s_.p2s})
        if (list) out.insert(out.end(), list->List.begin(), list->List.end());
    return out;
}

// Point names follow their place in the list, so this has to run after each insert or removal,
// which shifts the later points.
void UIPathEditor::renumber() {
    if (!s_.points) return;
    for (size_t i = 0; i < s_.points->List.size(); ++i) s_.points->List[i]->Name = "point" + std::to_string(i);
}

// ---------------------------------------------------------------- structural edits

void UIPathEditor::addVectorPoint(glm::vec2 pos, int index, float t) {
    // The lists are recorded because they grow, and the params in them because a split also
    // rewrites the tangents of the segment's two halves.
    std::vector<std::shared_ptr<Data::BaseParam>> undo{s_.points, s_.p1s, s_.p2s, s_.vps};
    const auto all = AllPathParams();
    undo.insert(undo.end(), all.begin(), all.end());
    ParamEdit::Apply(undo, [this, pos, index, t] {
        Data::NData* prop = s_.data.get();
        const glm::vec2 value = ScreenToPoint(pos);
        const bool insert = index >= 0;
        const std::string tag = std::to_string(insert ? index + 1 : static_cast<int>(s_.points->List.size()));
        auto point = std::make_shared<Data::PVector2>("point", value, glm::vec2(-1.0f), glm::vec2(1.0f), prop);
        point->Selected = true;
        auto cp0 = std::make_shared<Data::PVector2>("point" + tag, glm::vec2(0.0f), glm::vec2(-1.0f), glm::vec2(1.0f),
                                                    prop);
        auto cp1 = std::make_shared<Data::PVector2>("point" + tag, glm::vec2(0.0f), glm::vec2(-1.0f), glm::vec2(1.0f),
                                                    prop);
        // An inserted point starts as type 1, as it needs tangents to keep the curve; an appended
        // one starts as type 0 with zero tangents.
        auto type = std::make_shared<Data::PEnum>("handle_type", insert ? 1 : 0, nullptr, prop);
        if (!insert) {
            s_.points->Add(point);
            s_.p1s->Add(cp0);
            s_.p2s->Add(cp1);
            s_.vps->Add(type);
        } else {
            const size_t n = s_.points->List.size();
            // The modulo serves the closing segment, whose end is point 0. Its new point goes in
            // at n, the end of the lists.
            const size_t i = static_cast<size_t>(index), j = (i + 1) % n;
            auto p1 = Vec(s_.p1s, i), p2 = Vec(s_.p2s, i);
            const glm::vec2 A = ValueOf(s_.points->List[i]), B = A + p1->EvalVec2();
            const glm::vec2 D = ValueOf(s_.points->List[j]), C = D + p2->EvalVec2();
            const glm::vec2 E = Lerp(A, B, t), F = Lerp(B, C, t), H = Lerp(C, D, t);
            const glm::vec2 G = Lerp(E, F, t), I = Lerp(F, H, t), J = Lerp(G, I, t);
            // Tangents are stored as offsets from their own point, hence the subtractions. J
            // replaces the value taken from the click, so the new point sits exactly on the curve.
            point->Set(J, false);
            cp0->Set(I - J, false);
            cp1->Set(H - D, false);
            // On a path that already has key frames the new params need keys too, and get them
            // once their values are set.
            if (s_.path && !s_.path->GetKeyFrames(false).empty())
                for (auto* p : {point.get(), cp0.get(), cp1.get()}) s_.path->CreateKeyFramesFor(*p);
            // The old tangents are overwritten only now, because B and C above were computed from
            // them. p2 now arrives at the new point, while cp1, inserted after it, arrives at D.
            p1->Set(E - A, true);
            const Data::ParamSetResult r = p2->Set(G - J, true);
            s_.points->Insert(i + 1, point);
            s_.p1s->Insert(i + 1, cp0);
            s_.p2s->Insert(i + 1, cp1);
            s_.vps->Insert(i + 1, type);
            if (s_.path) s_.path->AddSetKey(r, {p1->X(), p1->Y(), p2->X(), p2->Y()});
        }
        renumber();
    });
    UpdateTip();
}

void UIPathEditor::addPolygonPoint(glm::vec2 pos, int index) {
    ParamEdit::Apply(s_.points, [this, pos, index] {
        const size_t at = std::min(static_cast<size_t>(index + 1), s_.points->List.size());
        auto point = std::make_shared<Data::PVector2>("point" + std::to_string(index + 1), ScreenToPoint(pos),
                                                      glm::vec2(-10.0f), glm::vec2(10.0f), s_.data.get());
        // With a view this replaces the value from ScreenToPoint; without one it does nothing.
        WritePointFromView(*point, pos);
        s_.points->Insert(at, point);
        renumber();
    });
}

// Narrows the selection to this handler first, since the menu's delete removes every selected
// point.
void UIPathEditor::DeletePoint(UIPathHandler& handler) {
    DeselectAll();
    handler.Select(true);
    OnClickHandleMenu(kDelete);
}

// Closes the path and, where it is mostly curved, smooths the join at point 0. Does nothing when
// the setup has no closed param.
void UIPathEditor::ClosePath() {
    if (!s_.pathClosed) return;
    ParamEdit::Apply(s_.pathClosed, [this] {
        s_.pathClosed->Set(1.0f, true);
        const size_t n = s_.points->List.size();
        if (n == 0 || !s_.p1s || !s_.p2s) return;
        if (IsPolygonDeform()) {
            // A polygon deform mirrors point 0's outgoing tangent into its incoming one, which is
            // stored at the last index.
            Vec(s_.p2s, n - 1)->Set(-Vec(s_.p1s, 0)->EvalVec2(), true);
            return;
        }
        size_t curved = 0;
        for (UIPathHandler* h : handlers_) curved += h->Type() > 0 ? 1 : 0;
        // Mostly straight paths keep a sharp join. The division rounds down, so five points need
        // two curved ones.
        if (curved < n / 2) return;
        for (size_t i : {n - 1, size_t(0)})
            if (auto type = std::dynamic_pointer_cast<Data::PEnum>(s_.vps->List[i])) type->Value = 1;
        // The join's direction runs from the last point to point 1, the neighbours of point 0. A
        // quarter of it goes out and a quarter comes in from the other side: for d = (0.4, 0) the
        // tangents are (0.1, 0) and (-0.1, 0). With a single point the modulo gives point 0 again
        // and d is zero.
        const glm::vec2 d = ValueOf(s_.points->List[1 % n]) - ValueOf(s_.points->List[n - 1]);
        Vec(s_.p1s, 0)->Set(d * 0.25f, true);
        Vec(s_.p2s, n - 1)->Set(d * -0.25f, true);
    });
    if (!handlers_.empty()) handlers_.front()->Refresh();
    Draw();
    ResetPanels();
}

// Carries out a menu action on the selected handlers; the Delete key and the double tap come
// through here as well. Ids from kTypeBase up carry a handle type as their offset: 0 linear, 1
// Bezier, 2 auto Bezier.
void UIPathEditor::OnClickHandleMenu(int item) {
    std::vector<UIPathHandler*> selected;
    for (UIPathHandler* h : handlers_)
        if (h->Selected) selected.push_back(h);
    if (item == kMakeCircle || item == kMakeSquare) {
        if (!s_.path) return;
        ParamEdit::Apply({s_.points, s_.p1s, s_.p2s, s_.vps, s_.pathClosed}, [this, item] {
            // Reset comes first so that the new shape does not build on the old points.
            s_.path->Reset();
            if (item == kMakeCircle) s_.path->MakeCircle();
            else s_.path->MakeSquare();
            renumber();
        });
        UpdateTip();
        ResetPanels();
    } else if (item == kDelete) {
        if (selected.empty()) return;
        std::vector<int> indexes;
        for (UIPathHandler* h : selected) indexes.push_back(h->Index);
        // Highest index first, so a removal does not shift the ones still to come: for 1 and 3,
        // point 3 goes and then point 1.
        std::sort(indexes.rbegin(), indexes.rend());
        if (!VectorMode()) {
            ParamEdit::Apply(s_.points, [this, indexes] {
                for (int i : indexes) s_.points->RemoveAt(static_cast<size_t>(i));
                renumber();
            });
        } else {
            ParamEdit::Apply({s_.points, s_.p1s, s_.p2s, s_.vps, s_.pathClosed}, [this, indexes] {
                for (int i : indexes)
                    for (const auto& list : {s_.points, s_.p1s, s_.p2s, s_.vps})
                        if (list) list->RemoveAt(static_cast<size_t>(i));
                // An empty path is opened again, because a tap off the lines adds a point only to
                // an open path.
                if (s_.points->List.empty() && s_.pathClosed) s_.pathClosed->Set(0.0f, false);
                renumber();
            });
        }
        UpdateTip();
        ResetPanels();
    } else if (item == kAddKey) {
        const auto& ctx = OpenProject::Current().Context;
        if (s_.path) {
            // In the mini context, or with a path Style of 0, no key is added.
            if ((ctx && ctx->IsMINI()) || s_.path->Style == 0) return;
            ParamEdit::Apply(AllPathParams(), [this] {
                if (s_.prop)
                    if (UIParamItem* row = RowOf(s_.path); row && !row->Expanded()) row->OnExpand();
                s_.path->SetAutoKey(true);
                // The key goes at the node's local time, or at 0 without a node.
                const float x = s_.node ? s_.node->GetLocalTimeP() : 0.0f;
                s_.path->AddSetKey(Data::ParamSetResult(Data::EParamSetResult::KeyAdded,
                                                        std::make_shared<Data::PKeyFrame>(x, s_.path.get())),
                                   {});
            });
        } else {
            // Without a path param there is no common key, so each selected point gets its own.
            for (UIPathHandler* h : selected) {
                if (UIParamItem* row = RowOf(h->Point); row && !row->Expanded()) row->OnExpand();
                if (h->Point) h->Point->AddKeyFrame(s_.node ? s_.node->GetLocalTimeP() : 0.0f);
            }
        }
        ResetPanels();
    } else if (item >= kTypeBase) {
        const int t = item - kTypeBase;
        // The selection is captured by reference, so this edit has to run before Apply returns.
        ParamEdit::Apply(AllPathParams(), [&selected, t] {
            for (UIPathHandler* h : selected) {
                // Compared before the new value is written, so it tells whether the type really
                // changes.
                const bool changed = h->Type() != t;
                if (h->handleType_) h->handleType_->Value = static_cast<float>(t);
                h->CP0->SetHandle(t, changed);
                h->CP1->SetHandle(t, changed);
                h->CP0->Refresh();
                h->CP1->Refresh();
            }
        });
        Draw();
    }
}

// ---------------------------------------------------------------- moves

void UIPathEditor::BeginMoveSelection() {
    for (UIPathHandler* h : handlers_)
        if (h->Selected) h->BeginMove();
    if (s_.path) s_.path->SyncKeyFrames();
    std::vector<std::shared_ptr<Data::BaseParam>> list;
    if (VectorMode()) list = AllPathParams();
    else
        for (UIPathHandler* h : handlers_)
            if (h->Selected) list.push_back(h->Point);
    edit_.Begin(list);
}

// Moves every selected handler within one step. The path is then told once for the whole group,
// with the last handler's result and the X and Y of all moved points, instead of once per point.
void UIPathEditor::MoveSelection(glm::vec2 delta) {
    edit_.Step([this, delta] {
        Data::ParamSetResult last;
        std::vector<const Data::BaseParam*> moved;
        for (UIPathHandler* h : handlers_)
            if (h->Selected) {
                last = h->MoveHandler(delta);
                moved.push_back(h->Point->X());
                moved.push_back(h->Point->Y());
            }
        if (s_.path) {
            s_.path->AddSetKey(last, moved);
            // The path was changed through its points, so the hook is called for the path itself;
            // it may be unset.
            if (auto& on = Data::ParamServices::Get().OnSetParam) on(*s_.path, last);
        }
    });
    Refresh();
}

void UIPathEditor::EndMoveSelection() { edit_.End(); }

void UIPathEditor::BeginTangentDrag() {
    if (s_.path) s_.path->SyncKeyFrames();
    edit_.Begin(AllPathParams());
}

// ---------------------------------------------------------------- the surface

void UIPathEditor::OnPointerDown(PointerEventData& e) {
    // Further touches are ignored, so the stored position and line stay those of the first finger.
    if (tracking() || e.pointerId >= 1) return;
    dragged_ = false;
    DeselectAll();
    clickedPos_ = e.position;
    // The line is looked up at the press and kept, so a drag that moves off it still splits the
    // line that was pressed.
    clickedLine_ = CheckClickOnLine(e.position, clickedLineT_);
}

// A tap adds a point. In vector mode a tap on a line splits it, and one elsewhere extends the path
// if it is open. A polygon grows only on its lines and only up to kMaxPolygonPoints.
void UIPathEditor::OnPointerUp(PointerEventData& e) {
    // A released drag is never also a tap (the panels may have rebuilt the editor mid-drag).
    if (tracking() || dragged_ || e.dragging || e.button != Engine::UI::PointerButton::Left) return;
    if (VectorMode()) {
        if (clickedLine_ >= 0) {
            if (IsPolygonDeform()) return;
            addVectorPoint(clickedPos_, clickedLine_, clickedLineT_);
        } else {
            if (Closed()) return;
            addVectorPoint(clickedPos_, -1, 0.0f);
        }
    } else {
        if (clickedLine_ < 0 || handlers_.size() >= static_cast<size_t>(kMaxPolygonPoints)) return;
        addPolygonPoint(e.position, clickedLine_);
    }
    ResetPanels();
}

// On an open vector path a drag adds a point and then pulls out its tangents; on a polygon or a
// closed path it starts a selection box. A drag with more than one touch is taken as zooming and
// left alone.
void UIPathEditor::OnBeginDrag(PointerEventData& e) {
    if (tracking()) return;
    if (e.button != Engine::UI::PointerButton::Left) return;
    dragged_ = true;
    startDragPos_ = e.pressPosition;
    zooming_ = Engine::Input::TouchCount() > 1;
    if (zooming_ || !VectorMode()) return;
    ActivateMenu(false);
    if (Closed()) return;
    // Cleared before the return below, so that OnDrag sees no added point when a polygon deform is
    // dragged from a line.
    addedIndex_ = -1;
    if (clickedLine_ >= 0 && IsPolygonDeform()) return;
    const int index = clickedLine_ >= 0 ? clickedLine_ : -1;
    addVectorPoint(clickedPos_, index, clickedLineT_);
    addedIndex_ = index >= 0 ? index + 1 : static_cast<int>(s_.points->List.size()) - 1;
    // The new point gets its handler right here, as the drag goes on to move its tangents through
    // it.
    auto* h = ToolPool::Get<UIPathHandler>("PathHandler", Owner());
    if (!h) return;
    const size_t n = s_.points->List.size(), i = static_cast<size_t>(addedIndex_);
    auto type = std::dynamic_pointer_cast<Data::PEnum>(s_.vps->List[i]);
    h->Activate(this, addedIndex_, Vec(s_.points, i), type, Vec(s_.p1s, i), Vec(s_.p2s, i == 0 ? n - 1 : i - 1),
                RowOf(s_.points->List[i]));
    handlers_.insert(handlers_.begin() + addedIndex_, h);
    // The insert moved the later handlers up by one, and Index must match their place in the
    // lists, since delete uses it.
    for (size_t k = 0; k < handlers_.size(); ++k) handlers_[k]->Index = static_cast<int>(k);
    const int t = IsPolygonDeform() ? 0 : 1;
    if (type) type->Set(static_cast<float>(t), true);
    h->CP0->SetHandle(t, false);
    h->CP1->SetHandle(t, false);
    rebuildLines();
    Refresh();
}

// Selects exactly the handlers strictly inside the box, whichever corners are given, and deselects
// the rest. A box without area selects none.
void UIPathEditor::selectInBox(glm::vec2 a, glm::vec2 b) {
    const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    bool any = false;
    for (UIPathHandler* h : handlers_) {
        const glm::vec2 p = h->Position();
        const bool in = p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y;
        // Select is called only on a change, as this runs for every drag event.
        if (h->Selected != in) h->Select(in);
        any = any || in;
    }
    ActivateMenu(any);
}

void UIPathEditor::OnDrag(PointerEventData& e) {
    if (tracking() || zooming_ || e.button != Engine::UI::PointerButton::Left) return;
    if (!VectorMode() || Closed()) {
        if (UISelectionBox* box = Region ? Region->SelectionBox() : nullptr)
            box->Draw(startDragPos_, e.position, {0, 1, 0, 1});
        selectInBox(startDragPos_, e.position);
        return;
    }
    if (IsPolygonDeform() && addedIndex_ < 0) return;
    if (addedIndex_ < 0 || addedIndex_ >= static_cast<int>(handlers_.size())) {
        Engine::Log::Error("Fix Me! Path index corrupt!");
        return;
    }
    UIPathHandler* h = handlers_[static_cast<size_t>(addedIndex_)];
    // The outgoing tangent follows the pointer. UpdateData has to come before its value is read
    // for the other side.
    PlaceOnScreen(*h->CP0, e.position);
    h->CP0->UpdateData();
    // The incoming tangent mirrors it, so the curve runs smoothly through the new point: (0.1,
    // 0.05) gives (-0.1, -0.05).
    if (h->CP1->CP() && h->CP0->CP()) h->CP1->CP()->Set(-h->CP0->CP()->EvalVec2(), true);
    h->CP1->Refresh();
    Draw();
    // Redraws the node during the drag, so the picture follows the tangent.
    if (s_.node) s_.node->Draw(-1.0f, true);
}

// A polygon makes its final selection at the release point; a closed path keeps the one from the
// last OnDrag. On an open path the point and its tangents are already written, so nothing is left
// to do.
void UIPathEditor::OnEndDrag(PointerEventData& e) {
    if (tracking() || zooming_) return;
    (void)e;
    if (!VectorMode()) {
        if (UISelectionBox* box = Region ? Region->SelectionBoxMade() : nullptr) box->Hide();
        selectInBox(startDragPos_, e.position);
    } else if (Closed()) {
        if (UISelectionBox* box = Region ? Region->SelectionBoxMade() : nullptr) box->Hide();
    }
}

// ---------------------------------------------------------------- centre handle

void UIPathEditor::OnBeginDragHandler(UIHandler&, PointerEventData&) {
    if (tracking() || s_.view || !s_.center) return;
    edit_.Begin(s_.center);
}

void UIPathEditor::OnDragHandler(UIHandler& h, PointerEventData& e) {
    if (tracking() || s_.view || !s_.center) return;
    h.Place(e.position);
    edit_.Step([this, &h] {
        const glm::vec2 v = TS::ToValue(transform_, h.Position());
        // With tracking data the new centre is stored through it, matching placeCenter, which
        // reads the centre from there too.
        if (s_.trackingData) s_.trackingData->SetCenter(*s_.center, v);
        else s_.center->Set(v, true);
    });
    // The points are placed relative to the centre, so all handlers and lines have to follow it.
    for (UIPathHandler* p : handlers_) p->Refresh();
    Draw();
}

void UIPathEditor::OnEndDragHandler(UIHandler&, PointerEventData&) {
    if (tracking() || s_.view || !s_.center) return;
    edit_.End();
}

} // namespace Quorvel::UI
