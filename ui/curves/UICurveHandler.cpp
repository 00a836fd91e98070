/*
 * Draws keys, tangents and curve segments and turns pointer input on them into calls to
 * UICurveEditor. A UICurveHandler is the dot of one key with two UICurveCP tangent handles, while
 * a UICurveSeg draws the stretch between neighbouring dots and tests clicks on it. Selection and
 * hover are stored in the key: Select and Hover write there, and callbacks on the key update the
 * dot. Build must come before Init, which ties a dot to its key. Lines are separate objects under
 * LineRoot, so their users must destroy them explicitly.
 */
#include "ui/curves/UICurveHandler.h"

#include "core/Config.h"
#include "core/Context.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiLineRenderer.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/params/AnimParam.h"
#include "ui/curves/ParamNotify.h"
#include "ui/curves/CurveLines.h"
#include "ui/timeline/TimelinePanels.h"
#include "ui/curves/UICurveEditor.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/PressDrag.h"

#include <algorithm>
#include <cfloat>

namespace Quorvel::UI {

using Data::PKeyFrame;
using Engine::UI::Image;
using Engine::UI::RectOf;
using Engine::UI::UiLineRenderer;

namespace {
UiLineRenderer* NewLine(Engine::SceneObject* parent, const std::string& name, float width, glm::vec4 color, bool dashed,
                        float textureScale) {
    Engine::SceneObject* o = Engine::UI::CreateUiObject(name, parent);
    RectOf(o)->StretchToParent();
    auto* line = o->AddComponent<UiLineRenderer>();
    line->width = width;
    line->color = color;
    line->textureMode = dashed ? UiLineRenderer::TextureMode::Dashed : UiLineRenderer::TextureMode::Solid;
    line->textureScale = textureScale;
    return line;
}

// When Get() returns null there is nothing to destroy and the handle is just cleared, which lets
// the Destroy methods here run more than once.
void DestroyObject(Engine::Handle<Engine::SceneObject>& object) {
    if (Engine::SceneObject* o = object.Get()) Engine::SceneObject::Destroy(o);
    object = nullptr;
}

// The mean of two opposite corners gives the middle whatever the pivot: corners (10, 10) and (30,
// 50) give (20, 30).
glm::vec2 CenterOf(Engine::SceneObject* o) {
    const auto c = RectOf(o)->WorldCorners();
    return (glm::vec2(c[0]) + glm::vec2(c[2])) * 0.5f;
}

Image* Dot(Engine::SceneObject* parent, const char* name, float size, glm::vec4 color, bool hits) {
    Engine::SceneObject* o = Engine::UI::CreateUiObject(name, parent);
    RectOf(o)->SetSizeDelta(glm::vec2(size));
    auto* img = o->AddComponent<Image>();
    img->color = color;
    img->raycastTarget = hits;
    return img;
}
} // namespace

// --- tangent handle ---

void UICurveCP::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

// 0 is the incoming tangent, 1 the outgoing one. Without a Handler the answer is 1 as well, so the
// methods below check Handler first.
int UICurveCP::Dir() const { return Handler && Handler->CP0 == this ? 0 : 1; }
glm::vec2 UICurveCP::CP() const {
    if (!Handler || !Handler->KeyFrame) return glm::vec2(0.0f);
    return Dir() == 0 ? Handler->KeyFrame->CP0 : Handler->KeyFrame->CP1;
}
void UICurveCP::SetCP(glm::vec2 v) {
    if (!Handler || !Handler->KeyFrame) return;
    (Dir() == 0 ? Handler->KeyFrame->CP0 : Handler->KeyFrame->CP1) = v;
}
UICurveCP* UICurveCP::Opposite() const { return Handler ? (Dir() == 0 ? Handler->CP1 : Handler->CP0) : nullptr; }

// Destroying first keeps a repeated Init from leaving a second line behind. The line starts
// hidden, and RefreshState shows it once the key is selected and Bezier.
void UICurveCP::Init() {
    Destroy();
    if (!Handler || !Handler->Editor) return;
    Line = NewLine(Handler->Editor->LineRoot, "line_bezier" + Owner()->Name(), 0.6f * Config::Instance().LINE_WIDTH(),
                   UIStyle::Instance().PaletteColor(9), false, 1.0f);
    lineObject_ = Line->Owner();
    Line->Owner()->SetActive(false);
}

void UICurveCP::SetActive(bool flag) {
    Owner()->SetActive(flag);
    if (Line) Line->Owner()->SetActive(flag);
}

void UICurveCP::Draw() {
    if (!Owner()->ActiveSelf() || !Line || !Handler) return;
    CurveLines::SetScreenPoints(Line, CurveLines::Straight(Handler->ScreenPos(), CenterOf(Owner())));
}

void UICurveCP::Destroy() {
    DestroyObject(lineObject_);
    Line = nullptr;
}

void UICurveCP::OnBeginDrag(Engine::UI::PointerEventData& e) {
    if (Handler && Handler->Editor) Handler->Editor->BeginMoveCP(e.pointerId, this, e.position);
}

void UICurveCP::OnDrag(Engine::UI::PointerEventData& e) {
    PlaceAtScreen(Rect(), e.position);
    Draw();
    if (Handler && Handler->Editor) Handler->Editor->SetDragPointer(e.position);
}

void UICurveCP::OnEndDrag(Engine::UI::PointerEventData&) {
    if (!Handler || !Handler->Editor) return;
    UICurveEditor* editor = Handler->Editor;
    editor->EndMoveCP(this);
    if (editor->Param()) NotifyKeyChanged(*editor->Param());
}

// --- key handle ---

void UICurveHandler::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

void UICurveHandler::Build(Engine::SceneObject& root) {
    RectOf(&root)->SetSizeDelta(glm::vec2(Size));
    auto* h = root.AddComponent<UICurveHandler>();
    h->Frame = Dot(&root, "Frame", Size + 6.0f, glm::vec4(0.0f), false);
    h->Icon = Dot(&root, "Icon", Size, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f), true);
    for (const char* name : {"CP0", "CP1"}) {
        Engine::SceneObject* o = Engine::UI::CreateUiObject(name, &root);
        RectOf(o)->SetSizeDelta(glm::vec2(Size * 0.8f));
        auto* img = o->AddComponent<Image>();
        img->color = UIStyle::Instance().PaletteColor(9);
        auto* cp = o->AddComponent<UICurveCP>();
        cp->Handler = h;
        (std::string(name) == "CP0" ? h->CP0 : h->CP1) = cp;
        o->SetActive(false);
    }
}

void UICurveHandler::Init(UICurveEditor* editor, const std::shared_ptr<PKeyFrame>& key,
                          std::vector<UICurveHandler*>* handlers) {
    Editor = editor;
    KeyFrame = key;
    handlers_ = handlers;
    CP0->Init();
    CP1->Init();
    // The old subscriptions go before new ids are stored; otherwise the ids would be overwritten
    // and the old key's callbacks, which capture this, could no longer be removed.
    unsubscribe();
    if (key) {
        // Held apart from KeyFrame so that unsubscribe removes the ids from the very key that
        // issued them, even if KeyFrame has been changed since.
        subscribed_ = key;
        selectId_ = key->OnSelectCB.Add([this] { OnSelected(); });
        hoverId_ = key->OnHoveredCB.Add([this] { OnHovered(); });
    }
}

void UICurveHandler::unsubscribe() {
    if (!subscribed_) return;
    subscribed_->OnSelectCB.Remove(selectId_);
    subscribed_->OnHoveredCB.Remove(hoverId_);
    subscribed_.reset();
}

int UICurveHandler::Index() const {
    if (!handlers_) return -1;
    auto it = std::find(handlers_->begin(), handlers_->end(), this);
    return it == handlers_->end() ? -1 : static_cast<int>(it - handlers_->begin());
}

// The first key, or one outside the list, returns itself and not null. RefreshState reads Prev()
// == this as the sign of the first key, and ClampControlPoint gets a range of zero width from it.
UICurveHandler* UICurveHandler::Prev() const {
    const int i = Index();
    return i > 0 ? (*handlers_)[static_cast<size_t>(i - 1)] : const_cast<UICurveHandler*>(this);
}

UICurveHandler* UICurveHandler::Next() const {
    const int i = Index();
    return i >= 0 && i + 1 < static_cast<int>(handlers_->size()) ? (*handlers_)[static_cast<size_t>(i + 1)]
                                                                 : const_cast<UICurveHandler*>(this);
}

// Writes only to the key; the dot's colour follows in OnSelected, through the callback added in
// Init.
void UICurveHandler::Select(bool flag) {
    if (KeyFrame) KeyFrame->SetSelected(flag);
}
void UICurveHandler::Hover(bool flag) {
    if (KeyFrame) KeyFrame->SetHovered(flag);
}

void UICurveHandler::OnSelected() {
    if (!Icon || !KeyFrame) return;
    Selected = KeyFrame->Selected();
    Icon->color = Selected ? UIStyle::Instance().HighlightColor2() : glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
    // Must precede Draw, which skips the lines of tangent handles that are still inactive.
    RefreshState();
    if (Selected) Draw();
}

void UICurveHandler::OnHovered() {
    if (!Frame || !KeyFrame) return;
    Hovered = KeyFrame->Hovered();
    Frame->color = Hovered ? glm::vec4(1.0f) : glm::vec4(0.0f);
}

bool UICurveHandler::IsShown() const { return Owner()->ActiveSelf(); }

void UICurveHandler::RefreshState() {
    if (!IsShown() || !KeyFrame) return;
    using H = PKeyFrame::EHandle;
    // Tangent handles show only on a selected Bezier key. With several keys, the first has nothing
    // before it and the last nothing after it, so the handle on that side is hidden and its offset
    // set to zero.
    if (Selected) {
        const bool bezier = KeyFrame->Handle == H::Bezier || KeyFrame->Handle == H::AutoBezier;
        CP0->SetActive(bezier);
        CP1->SetActive(bezier);
        if (Prev() == this) {
            CP0->SetActive(false);
            KeyFrame->CP0 = glm::vec2(0.0f);
        } else if (Next() == this) {
            CP1->SetActive(false);
            KeyFrame->CP1 = glm::vec2(0.0f);
        }
    } else {
        CP0->SetActive(false);
        CP1->SetActive(false);
    }
    ClampControlPoint(0);
    ClampControlPoint(1);
}

// Keeps a tangent's time between its key and the neighbour, while the height stays free. With the
// key at 0.4, the next at 0.6 and CP1.x 0.5, the sum 0.9 is clamped to 0.6 and CP1.x becomes 0.2.
// So CP1.x ends at zero or more and CP0.x at zero or less.
void UICurveHandler::ClampControlPoint(int dir) {
    if (!KeyFrame) return;
    const float x = KeyFrame->X();
    if (dir == 1) {
        // The max keeps the upper bound from falling below x if the next key lies earlier in time;
        // std::clamp requires ordered bounds.
        const float t = std::clamp(x + KeyFrame->CP1.x, x, std::max(x, Next()->KeyFrame->X()));
        KeyFrame->CP1.x = t - x;
    } else {
        const float t = std::clamp(x + KeyFrame->CP0.x, std::min(x, Prev()->KeyFrame->X()), x);
        KeyFrame->CP0.x = t - x;
    }
}

glm::vec2 UICurveHandler::ScreenPos() { return CenterOf(Owner()); }

void UICurveHandler::Draw() {
    if (!IsShown() || !KeyFrame || !Editor) return;
    const glm::vec2 k = KeyFrame->Val();
    // The key is placed first because the tangent handles are its children and would be carried
    // along if they were placed before it.
    PlaceAtScreen(Rect(), Editor->DataToScreen(k));
    PlaceAtScreen(CP0->Rect(), Editor->DataToScreen(k + KeyFrame->CP0));
    PlaceAtScreen(CP1->Rect(), Editor->DataToScreen(k + KeyFrame->CP1));
    CP0->Draw();
    CP1->Draw();
}

void UICurveHandler::Hide(bool flag) {
    Owner()->SetActive(!flag);
    // Only handles that are switched on get their line toggled, so showing the key again doesn't
    // bring up lines of unused tangents.
    for (UICurveCP* cp : {CP0, CP1})
        if (cp->Owner()->ActiveSelf() && cp->Line) cp->Line->Owner()->SetActive(!flag);
}

void UICurveHandler::Destroy() {
    unsubscribe();
    CP0->Destroy();
    CP1->Destroy();
    Engine::SceneObject::Destroy(Owner());
}

// Repeats the cleanup for when the object is destroyed by other means than Destroy. The lines sit
// under LineRoot and the key holds callbacks to this, so neither would go away with the object.
void UICurveHandler::OnDestroy() {
    unsubscribe();
    CP0->Destroy();
    CP1->Destroy();
}

void UICurveHandler::OnPointerDown(Engine::UI::PointerEventData&) { dragged_ = false; }

void UICurveHandler::OnBeginDrag(Engine::UI::PointerEventData& e) {
    dragged_ = true;
    StartDragPos = e.position;
    if (Editor) Editor->BeginMoveHandler(e.pointerId, this, e.position);
}

void UICurveHandler::OnDrag(Engine::UI::PointerEventData& e) {
    if (!Editor) return;
    Editor->SetDragPointer(e.position);
    // For a synced parameter the other selected dots move along by the same distance, which needs
    // each StartDragPos to hold that dot's own starting place. A move of (30, -5) takes a dot from
    // (200, 100) to (230, 95).
    if (!Editor->IsSyncParam()) return;
    const glm::vec2 moved = e.position - StartDragPos;
    for (UICurveHandler* h : Editor->GetSelectedHandlers())
        if (h != this) PlaceAtScreen(h->Rect(), h->StartDragPos + moved);
}

void UICurveHandler::OnEndDrag(Engine::UI::PointerEventData&) {
    if (Editor) Editor->EndMoveHandler(this);
}

void UICurveHandler::OnPointerUp(Engine::UI::PointerEventData&) {
    if (dragged_ || !KeyFrame || !Editor) return;
    Editor->Select(this);
    float p = KeyFrame->X();
    const auto& ctx = OpenProject::Current().Context;
    const Logic::NodeBase* node = KeyFrame->Param ? KeyFrame->Param->Node() : nullptr;
    // p is a fraction of the duration of the key's own node. If the context has another node, p
    // becomes a time, goes through world time into that node and is divided by its duration; 0.25
    // of a node 8 long is time 2. The duration check avoids a division by zero.
    if (ctx && ctx->Node && node && ctx->Node.get() != node && ctx->Node->GetTimeLineDuration() > 0.0f)
        p = ctx->Node->ToLocalTime(node->ToWorldTime(p * node->GetTimeLineDuration(), true)) /
            ctx->Node->GetTimeLineDuration();
    TimelinePanels::PlacePlayHead(p, !(ctx && ctx->TimeEditorOpened));
}

// --- segment ---

UICurveSeg::UICurveSeg(int curveIndex, int segIndex, UICurveEditor* editor)
    : Editor(editor), curveIndex_(curveIndex), segIndex_(segIndex) {
    const float w = Config::Instance().LINE_WIDTH();
    // Segment i runs from key i - 1 to key i, so the first and last have a key on one side only.
    // Those two are dashed and get no box lines.
    const bool outer = segIndex == 0 || segIndex >= editor->SegCount() - 1;
    Line = NewLine(editor->LineRoot, "line_curve", w, glm::vec4(1.0f), outer, 2.0f);
    objects_.emplace_back(Line->Owner());
    if (!outer)
        for (int i = 0; i < 4; ++i) {
            lines_.push_back(NewLine(editor->LineRoot, "line_box", w, UIStyle::Instance().PaletteColor(9), true, 4.0f));
            objects_.emplace_back(lines_.back()->Owner());
        }
    DrawBoundBox(false);
}

UICurveSeg::~UICurveSeg() { Destroy(); }

UICurveHandler* UICurveSeg::AP0() const {
    // The bounds are checked on each call because the handler lists can be shorter than when the
    // segment was made.
    if (segIndex_ == 0 || curveIndex_ >= static_cast<int>(Editor->CurveHandlers.size())) return nullptr;
    const auto& hs = *Editor->CurveHandlers[static_cast<size_t>(curveIndex_)];
    return segIndex_ - 1 < static_cast<int>(hs.size()) ? hs[static_cast<size_t>(segIndex_ - 1)] : nullptr;
}

UICurveHandler* UICurveSeg::AP1() const {
    if (segIndex_ >= Editor->SegCount() - 1 || curveIndex_ >= static_cast<int>(Editor->CurveHandlers.size()))
        return nullptr;
    const auto& hs = *Editor->CurveHandlers[static_cast<size_t>(curveIndex_)];
    return segIndex_ < static_cast<int>(hs.size()) ? hs[static_cast<size_t>(segIndex_)] : nullptr;
}

void UICurveSeg::Draw() {
    if (!Line || !Line->Owner()->ActiveSelf()) return;
    UICurveHandler* a = AP0();
    UICurveHandler* b = AP1();
    if (!a && !b) return;
    const PKeyFrame* k0 = a ? a->KeyFrame.get() : nullptr;
    const PKeyFrame* k1 = b ? b->KeyFrame.get() : nullptr;
    // A missing side is filled in flat, at time 0 or 1 with the other key's value: a first key at
    // (0.3, 5) gives a line starting at (0, 5). The return above ensures that at least one key
    // exists to read from.
    const glm::vec2 S = k0 ? k0->Val() : glm::vec2(0.0f, k1->Y());
    const glm::vec2 E = k1 ? k1->Val() : glm::vec2(1.0f, k0->Y());
    const glm::vec2 T1 = k0 ? k0->CP1 : glm::vec2(0.0f);
    const glm::vec2 T0 = k1 ? k1->CP0 : glm::vec2(0.0f);
    const glm::vec2 P0 = Editor->DataToScreen(S), C0 = Editor->DataToScreen(S + T1);
    const glm::vec2 P1 = Editor->DataToScreen(E), C1 = Editor->DataToScreen(E + T0);
    std::vector<glm::vec2> pts(CurveLines::Segments + 1);
    using H = PKeyFrame::EHandle;
    if (IsOuter() || !k0) {
        CurveLines::MakeCPCurve(pts, P0, P0, P1, P1, CurveLines::Segments, 0);
    } else if (k0->Handle == H::Interpolation) {
        CurveLines::MakeInterpolationCurve(pts, P0, P1, CurveLines::Segments, 0, k0->Interpolation, k0->Ease, k0->CP2.x,
                                           k0->CP2.y);
    } else if (k0->Handle == H::Hold) {
        CurveLines::MakeHoldCurve(pts, P0, P1, CurveLines::Segments, 0);
    } else if (k0->Handle == H::Linear) {
        CurveLines::MakeCPCurve(pts, P0, P0, P1, P1, CurveLines::Segments, 0);
    } else {
        CurveLines::MakeCPCurve(pts, P0, C0, P1, C1, CurveLines::Segments, 0);
    }
    CurveLines::SetScreenPoints(Line, pts);
    if (selected_) DrawBoundBox(true);
}

glm::vec4 UICurveSeg::GetBound() const {
    // Starts inside out so that the first point sets all four sides; without points it stays
    // inside out.
    glm::vec4 b(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (glm::vec2 p : CurveLines::ScreenPoints(Line)) {
        b.x = std::min(b.x, p.x);
        b.y = std::min(b.y, p.y);
        b.z = std::max(b.z, p.x);
        b.w = std::max(b.w, p.y);
    }
    return b;
}

void UICurveSeg::DrawBoundBox(bool flag) {
    if (!Line || !Line->Owner()->ActiveSelf()) return;
    for (UiLineRenderer* l : lines_) l->Owner()->SetActive(flag);
    if (!flag || lines_.size() != 4) return;
    const glm::vec4 b = GetBound();
    const glm::vec2 c[4] = {{b.x, b.y}, {b.x, b.w}, {b.z, b.w}, {b.z, b.y}};
    for (int i = 0; i < 4; ++i)
        CurveLines::SetScreenPoints(lines_[static_cast<size_t>(i)], CurveLines::Straight(c[i], c[(i + 1) % 4]));
}

void UICurveSeg::Select(bool flag) {
    // Set before Draw, which reads selected_ to decide whether to redraw the box.
    selected_ = flag;
    const UIStyle& style = UIStyle::Instance();
    glm::vec4 c = Editor->CurveCount() < 2 ? style.Bkg(5)
                                           : style.PaletteColor(curveIndex_ == 0   ? 1
                                                                : curveIndex_ == 1 ? 2
                                                                                   : 4);
    for (UiLineRenderer* l : lines_) l->Owner()->SetActive(flag);
    if (flag) {
        c = style.PaletteColor(3);
        Draw();
    }
    if (hide_) c.a = 0.1f;
    if (Line) Line->color = c;
}

bool UICurveSeg::CheckClickOn(glm::vec2 pos) const {
    if (IsOuter()) return false;
    UICurveHandler* a = AP0();
    if (!a) return false;
    float d = FLT_MAX;
    for (glm::vec2 p : CurveLines::ScreenPoints(Line)) d = std::min(d, glm::dot(p - pos, p - pos));
    // The reach is 0.8 of the key dot's width on screen, and 0.64 is its square: a width of 10 at
    // scale 2 gives 20, so a click closer than 16 to a drawn point hits.
    const float w = a->Rect()->Width() * CanvasScaleOf(a->Owner());
    return d < 0.64f * w * w;
}

void UICurveSeg::Hide(bool flag) {
    hide_ = flag;
    Select(selected_);
}

// Everything is cleared afterwards, so the destructor can run this again with nothing left to
// destroy.
void UICurveSeg::Destroy() {
    for (auto& o : objects_) DestroyObject(o);
    objects_.clear();
    Line = nullptr;
    lines_.clear();
}

} // namespace Quorvel::UI
