/*
 * Puts one path point on screen as a numbered disc with two square tangent handles, and turns
 * gestures on them into edits of the path's parameters. The disc leaves selecting, closing and
 * moving to the editor and writes its own point only in MoveHandler, while a tangent handle writes
 * its parameter itself inside a step of the editor's edit. Parameter values are the source:
 * Refresh places the handles from them, and a drag converts screen positions back. Build has to
 * come first, then Activate, because later methods use both tangent handles without checking them.
 */
#include "ui/tools/UIPathHandler.h"

#include "core/Config.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "model/params/GroupParam.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PPath.h"
#include "model/params/ParamServices.h"
#include "ui/props/UIParamItem.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/tools/ToolTemplates.h"
#include "ui/tools/UIHandler.h"
#include "ui/tools/UIPathEditor.h"
#include "ui/kit/PressDrag.h"

#include <cmath>

namespace Quorvel::UI {

using Engine::UI::PointerEventData;

namespace {
const glm::vec4 kUnselected{0.5f, 0.5f, 0.5f, 1.0f};
}

// ---------------------------------------------------------------- template

void UIPathHandler::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

void UIPathHandler::Build(Engine::SceneObject& root) {
    auto* h = root.AddComponent<UIPathHandler>();
    h->Bkg = ToolTemplates::Body(root, 44, 28, "SVG/disc", kUnselected);
    h->Label = ShellWidgets::Text(&root, "Label", "0", 14.0f, Engine::UI::HAlign::Center);
    Engine::UI::RectOf(h->Label->Owner())->SetSizeDelta({40, 20});
    Engine::UI::RectOf(h->Label->Owner())->SetAnchoredPosition({0, 22});
    h->Label->raycastTarget = false;
    for (const char* name : {"CP0", "CP1"}) {
        Engine::SceneObject* o = Engine::UI::CreateUiObject(name, &root);
        ToolTemplates::Body(*o, 36, 20, "SVG/square_handle", UIStyle::Instance().PaletteColor(7));
        auto* cp = o->AddComponent<UIPathCP>();
        cp->Handler = h;
        (std::string(name) == "CP0" ? h->CP0 : h->CP1) = cp;
        o->SetActive(false);
    }
}

// ---------------------------------------------------------------- point handle

void UIPathHandler::Activate(UIPathEditor* editor, int index, std::shared_ptr<Data::PVector2> point,
                             std::shared_ptr<Data::PEnum> handleType, std::shared_ptr<Data::PVector2> cp0,
                             std::shared_ptr<Data::PVector2> cp1, UIParamItem* uiParam) {
    Editor = editor;
    Index = index;
    Point = std::move(point);
    handleType_ = std::move(handleType);
    _cp0 = std::move(cp0);
    _cp1 = std::move(cp1);
    uiParam_ = uiParam;
    // Handles can be activated again for another point, so drag and click state left from an
    // earlier use is cleared.
    dragged_ = false;
    LastClickedTime = -99.0;
    Owner()->SetActive(true);
    if (Label) Label->SetText(std::to_string(index));
    const bool vector = editor && editor->VectorMode();
    // Init hides the tangent handle in both modes; only vector mode gives it a connecting line.
    CP0->Init(vector, _cp0);
    CP1->Init(vector, _cp1);
    if (vector) {
        // Without reset this only takes over the type and leaves the stored tangent untouched. It
        // also shows the handles of a curved point, so the Select below must come after it to hide
        // them again on an unselected point.
        CP0->SetHandle(Type(), false);
        CP1->SetHandle(Type(), false);
    }
    // The selection is kept on the parameter, so it outlives this handle's binding and is restored
    // here.
    Select(Point && Point->Selected);
}

// A point without a type parameter counts as type 0, which has no tangent handles.
int UIPathHandler::Type() const { return handleType_ ? static_cast<int>(handleType_->Value) : 0; }

glm::vec2 UIPathHandler::Position() { return ScreenPosOf(*this); }

void UIPathHandler::Select(bool flag) {
    Selected = flag;
    if (Point) Point->Selected = flag;
    if (Bkg) Bkg->color = flag ? UIStyle::Instance().HighlightColor2() : kUnselected;
    if (uiParam_) uiParam_->Highlight(flag, true, -1, 0, UIParamItem::EHighlight::Info);
    // The panels are re-shown after every edit, which selects the point again: a selected curved
    // point keeps its tangent handles, so its tangents can be pulled after picking its type.
    const bool tangents = flag && Editor && Editor->VectorMode() && Type() > 0;
    CP0->Show(tangents);
    CP1->Show(tangents);
}

// The disc is placed before the tangents, because their lines start at its current screen
// position.
void UIPathHandler::Refresh() {
    if (!Editor || !Point) return;
    PlaceOnScreen(*this, Editor->PointScreenOf(*Point));
    CP0->Refresh();
    CP1->Refresh();
}

void UIPathHandler::Draw() {
    CP0->Draw();
    CP1->Draw();
}

void UIPathHandler::BeginMove() { startMovePos_ = Position(); }

// The delta is the whole distance from the position saved by BeginMove, so repeated calls don't
// add up: from x = 100, deltas of 4 and then 9 end at 109, not 113. A point written through a
// shape view yields an empty result.
Data::ParamSetResult UIPathHandler::MoveHandler(glm::vec2 delta) {
    if (!Editor || !Point) return Data::ParamSetResult::None();
    if (Editor->WritePointFromView(*Point, startMovePos_ + delta)) return Data::ParamSetResult::None();
    const glm::vec2 v = Editor->ScreenToPoint(startMovePos_ + delta);
    return Point->Set(v, !Editor->VectorMode());
}

// Removes only the tangent lines; the handle objects stay.
void UIPathHandler::Destroy() {
    CP0->Destroy();
    CP1->Destroy();
}

void UIPathHandler::OnPointerDown(PointerEventData&) {
    dragged_ = false;
    triggerClosed_ = false;
}

void UIPathHandler::OnPointerUp(PointerEventData& e) {
    if (dragged_ || e.dragging || !Editor || e.button != Engine::UI::PointerButton::Left) return;
    const size_t n = Editor->Handlers().size();
    // Closing needs at least three points: a release on point 0 closes a path of 3 but not one of
    // 2.
    if (Index == 0 && Editor->VectorMode() && !Editor->Closed() && n > 2) {
        // Makes the click that follows this release return early, so closing doesn't also select
        // the point.
        triggerClosed_ = true;
        Editor->ClosePath();
    }
}

void UIPathHandler::OnPointerClick(PointerEventData& e) {
    e.Use();
    if (dragged_ || triggerClosed_ || !Editor) return;
    Editor->Select(*this, false);
    LastClickedTime = Widget::RealTime();
}

void UIPathHandler::OnBeginDrag(PointerEventData& e) {
    if (!Editor || e.button != Engine::UI::PointerButton::Left) return;
    // OnDrag ignores an unselected point, so grabbing one has to select it before the move begins.
    if (!Selected) Editor->Select(*this, true);
    dragged_ = true;
    Editor->BeginMoveSelection();
}

void UIPathHandler::OnDrag(PointerEventData& e) {
    if (!Editor || !Selected || e.button != Engine::UI::PointerButton::Left) return;
    // Measured from the press, not from the previous event, to match the start position that
    // MoveHandler adds to.
    Editor->MoveSelection(e.position - e.pressPosition);
    ShowToolMagnifier(Position());
}

void UIPathHandler::OnEndDrag(PointerEventData& e) {
    if (!Editor || e.button != Engine::UI::PointerButton::Left) return;
    dragged_ = false;
    Editor->EndMoveSelection();
    HideToolMagnifier();
}

// ---------------------------------------------------------------- tangent handle

void UIPathCP::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

int UIPathCP::Dir() const { return Handler && Handler->CP0 == this ? 0 : 1; }

UIPathCP* UIPathCP::Opposite() const { return Handler ? (Dir() == 0 ? Handler->CP1 : Handler->CP0) : nullptr; }

bool UIPathCP::Shown() const { return Owner()->ActiveSelf(); }

void UIPathCP::Init(bool shown, std::shared_ptr<Data::PVector2> cp) {
    cp_ = std::move(cp);
    // Init runs on each activation, so the line of the former one must go first.
    line_.Destroy();
    if (shown && Handler && Handler->Editor)
        line_ = ToolLine::Create({"line_bezier" + Owner()->Name(), 0.6f * Config::Instance().LINE_WIDTH(),
                                  UIStyle::Instance().PaletteColor(7)},
                                 Handler->Owner());
    Show(false);
}

void UIPathCP::Show(bool flag) {
    if (Owner()->ActiveSelf() != flag) Owner()->SetActive(flag);
    line_.SetActive(flag);
}

// Type 0 hides the handle, and any other type shows it. With reset, type 0 also zeroes the tangent
// and type 1 derives a new one from the neighbouring points; other types keep the stored value.
void UIPathCP::SetHandle(int type, bool reset) {
    handleType_ = type;
    if (type == 0) {
        Show(false);
        if (reset && cp_) cp_->Set(glm::vec2(0.0f), true);
        return;
    }
    Show(true);
    if (!reset || type != 1 || !cp_ || !Handler || !Handler->Editor) return;
    const auto& data = Handler->Editor->Data();
    const auto& pts = data.points->List;
    const size_t n = pts.size(), i = static_cast<size_t>(Handler->Index);
    if (n < 2) return;
    auto at = [&](size_t k) { return std::dynamic_pointer_cast<Data::PVector2>(pts[k])->EvalVec2(); };
    // Neighbours wrap around the list, even on an open path; adding n before subtracting keeps the
    // unsigned index from underflowing at point 0.
    const glm::vec2 d = at((i + 1) % n) - at((i + n - 1) % n);
    // A quarter of the span between the neighbours, with opposite signs: from (0, 0) to (8, 4),
    // CP0 gets (2, 1) and CP1 gets (-2, -1).
    const Data::ParamSetResult r = cp_->Set(d * (Dir() == 0 ? 0.25f : -0.25f), true);
    if (data.path) {
        data.path->AddSetKey(r, {cp_->X(), cp_->Y()});
        // The path is announced only if the write added a key, whereas UpdateData does so after
        // each write. The inner reset is the callback, not the parameter.
        if (r.Result == Data::EParamSetResult::KeyAdded)
            if (auto& reset = Data::ParamServices::Get().OnSetParam) reset(*data.path, r);
    }
}

void UIPathCP::Refresh() {
    if (!cp_ || !Handler || !Handler->Editor || !Handler->Point) return;
    PlaceOnScreen(*this, Handler->Editor->TangentToScreen(Handler->Point->EvalVec2(), cp_->EvalVec2()));
    Draw();
}

void UIPathCP::Draw() {
    if (line_.Exists() && Handler) line_.Straight(Handler->Position(), ScreenPosOf(*this));
}

void UIPathCP::Destroy() { line_.Destroy(); }

void UIPathCP::UpdateData() {
    if (!cp_ || !Handler || !Handler->Editor || !Handler->Point) return;
    // Tangents are stored relative to their point: a handle at (7, 5) beside a point at (5, 5)
    // gives (2, 0).
    const glm::vec2 v = Handler->Editor->ScreenToPoint(ScreenPosOf(*this)) - Handler->Point->EvalVec2();
    const Data::ParamSetResult r = cp_->Set(v, false);
    const auto& data = Handler->Editor->Data();
    if (data.path) {
        data.path->AddSetKey(r, {cp_->X(), cp_->Y()});
        if (auto& on = Data::ParamServices::Get().OnSetParam) on(*data.path, r);
    }
}

void UIPathCP::OnBeginDrag(PointerEventData& e) {
    if (!Handler || !Handler->Editor || e.button != Engine::UI::PointerButton::Left) return;
    Handler->Editor->BeginTangentDrag();
}

void UIPathCP::OnDrag(PointerEventData& e) {
    if (!Handler || !Handler->Editor || e.button != Engine::UI::PointerButton::Left) return;
    // The handle must move first, since UpdateData reads the tangent back from its screen
    // position.
    PlaceOnScreen(*this, e.position);
    Handler->Editor->HandleEdit().Step([this] {
        UpdateData();
        UIPathCP* other = Opposite();
        // Only type 1 keeps the two tangents in line; for other types each moves alone.
        if (handleType_ != 1 || !other || !other->CP() || !cp_) return;
        const glm::vec2 t = cp_->EvalVec2();
        const float len = glm::length(t);
        // A tangent of almost no length has no direction, and dividing by it would give invalid
        // numbers.
        const glm::vec2 dir = len < 0.00001f ? glm::vec2(0.0f) : t / len;
        // The opposite tangent turns but keeps its own length: pulling this one to (3, 4) sets an
        // opposite of length 10 to (-6, -8).
        other->CP()->Set(-dir * glm::length(other->CP()->EvalVec2()), true);
        other->Refresh();
    });
    Handler->Editor->Draw();
    ShowToolMagnifier(Handler->Position());
}

void UIPathCP::OnEndDrag(PointerEventData& e) {
    if (!Handler || e.button != Engine::UI::PointerButton::Left) return;
    // Ends the edit that the drag's steps went into, so the next drag gets its own.
    if (Handler->Editor) Handler->Editor->HandleEdit().End();
    HideToolMagnifier();
}

} // namespace Quorvel::UI
