/*
 * Paints displacement strokes into a DataPainter and draws a circle of the brush's size at the
 * pointer. Activation takes the painter from the row's prop, makes the circle line and shows the
 * two switches from the prop's own bool parameters; a click flips the parameter and the icons are
 * then read back from it. While the mouse hovers, Update moves the circle through OnPointerAt,
 * which stores the point and redraws.
 */
#include "ui/tools/UIPainterFlow.h"

#include "core/Config.h"
#include "core/Extension.h"
#include "engine/app/Application.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "model/params/PBool.h"
#include "model/params/PFloat.h"
#include "ui/kit/ShellWidgets.h"
#include "model/nodes/DataTransform.h"
#include "ui/tools/ToolSpace.h"
#include "vision/paint/DataPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quorvel::UI {

namespace {
constexpr const char* kErase = "_brush/_erase";
constexpr const char* kShowCanvas = "_brush/_show_canvas";
} // namespace

void UIPainterFlow::Build() {
    IconEraser = SwitchButton(0, "IconEraser", "SVG/brush", "_painter_erasing", &EraserText,
                              [this] { OnClickEraser(); });
    IconDebug = SwitchButton(1, "IconDebug", "SVG/hide", "_painter_showing_canvas", &ShowBrushText,
                             [this] { OnClickDebug(); });
    Tip = ShellWidgets::Text(Owner(), "Tip", Extension::LocString("_flow_brush_tip"), 22.0f,
                             Engine::UI::HAlign::Center);
    auto* r = Engine::UI::RectOf(Tip->Owner());
    r->SetAnchors({0, 0}, {1, 0});
    r->SetPivot({0.5f, 0});
    r->SetSizeDelta({0, 40});
    r->SetAnchoredPosition({0, 12});
    Tip->raycastTarget = false;
}

void UIPainterFlow::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIBrushTool::Activate(node, data, prop);
    if (auto* painter = dynamic_cast<Data::DataPainter*>(data.get())) painter_ = painter;
    RefreshTip();
    // Deactivate destroys the line; a second Activate without one in between keeps it.
    if (!circle_.Exists()) {
        ToolLine::Style style;
        style.name = "brush_circle";
        style.width = Config::Instance().LINE_WIDTH() * 0.5f;
        style.points = kCirclePoints;
        circle_ = ToolLine::Create(style, Owner());
    }
    circle_.SetActive(true);
    RefreshIcon();
    RefreshCircle();
}

void UIPainterFlow::Refresh() {
    RefreshIcon();
    RefreshCircle();
}

void UIPainterFlow::Deactivate() {
    UIBrushTool::Deactivate();
    circle_.Destroy();
}

// A missing painter or parameter reads as off, so the icons can be refreshed before a painter is
// set.
bool UIPainterFlow::Switch(const char* key) const {
    auto p = painter_ ? painter_->Get<Data::PBool>(key) : nullptr;
    return p && p->Boolean();
}

void UIPainterFlow::Flip(const char* key) {
    if (auto p = painter_ ? painter_->Get<Data::PBool>(key) : nullptr) p->SetBoolean(!p->Boolean());
}

void UIPainterFlow::OnClickEraser() {
    Flip(kErase);
    RefreshIcon();
}

void UIPainterFlow::OnClickDebug() {
    Flip(kShowCanvas);
    // This switch alters the layer's picture, so the layer is redrawn and the cached frames, which
    // hold the old look, are dropped. OnClickEraser does neither.
    RedrawLayer();
    ClearFrameCache();
    RefreshIcon();
}

void UIPainterFlow::RefreshIcon() {
    ShowSwitch(IconEraser, EraserText, Switch(kErase));
    ShowSwitch(IconDebug, ShowBrushText, Switch(kShowCanvas));
}

void UIPainterFlow::RefreshTip() {
    // The tip goes away once the painter holds a stroke; AfterDraggedStroke asks again after a
    // dragged one.
    if (Tip) Tip->Owner()->SetActive(!painter_ || painter_->Strokes.empty());
}

float UIPainterFlow::BrushSize() const {
    auto size = painter_ ? painter_->Get<Data::PFloat>("_brush/_size") : nullptr;
    return size ? size->Eval() : 0.0f;
}

float UIPainterFlow::CircleRadius() const {
    // The longer screen side sets the scale, so turning the screen leaves the radius alone: a size
    // of 0.5 on 1920 by 1080 gives 0.5 * 1920 * 0.12 = 115.2.
    const int side = std::max(Engine::Application::ScreenWidth(), Engine::Application::ScreenHeight());
    return BrushSize() * static_cast<float>(side) * 0.12f;
}

void UIPainterFlow::RefreshCircle() {
    if (!circle_.Exists()) return;
    const float r = CircleRadius();
    // The brush paints in the layer's own space, so the circle is drawn there too: it grows with
    // the view's zoom and the layer's scale and turns with the layer, as the strokes do.
    const glm::vec2 local = transform_ ? transform_->ToLocal(lastPoint_) : lastPoint_;
    // Should the mapping into layer space give no finite point, a plain screen circle around the
    // pointer is drawn instead.
    const bool mapped = transform_ && std::isfinite(local.x) && std::isfinite(local.y);
    std::vector<glm::vec2> points;
    points.reserve(kCirclePoints);
    // Dividing by 30 rather than 31 puts the last point on the first and closes the circle, with
    // 12 degrees from point to point.
    for (int i = 0; i < kCirclePoints; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(kCirclePoints - 1);
        const glm::vec2 d = r * glm::vec2(std::cos(a), std::sin(a));
        points.push_back(mapped ? transform_->ToWorld(local + d) : lastPoint_ + d);
    }
    circle_.SetPoints(points);
}

void UIPainterFlow::Update() {
    Engine::UI::EventSystem* events = Engine::UI::EventSystem::Current();
    const Engine::UI::PointerEventData* mouse = events ? events->Pointer(-1) : nullptr;
    // Pointer -1 is the mouse. Update leaves the circle alone during a drag, over another widget
    // and while the mouse rests, which saves rebuilding its points every frame.
    if (!mouse || mouse->dragging || mouse->pointerEnter.Get() != Owner() || mouse->position == lastPoint_) return;
    OnPointerAt(mouse->position);
}

void UIPainterFlow::OnPointerAt(glm::vec2 screen) {
    lastPoint_ = screen;
    RefreshCircle();
}

void UIPainterFlow::BeginStroke(float time, glm::vec2 p) {
    if (painter_) painter_->BeginPaint(time, p.x, p.y);
}

void UIPainterFlow::PaintStroke(glm::vec2 p, bool dragging) {
    if (painter_) painter_->Paint(p.x, p.y, dragging);
}

void UIPainterFlow::EndStroke() {
    if (painter_) painter_->EndPaint();
}

} // namespace Quorvel::UI
