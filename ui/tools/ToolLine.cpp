/*
 * Wraps one UiLineRenderer object behind a handle. Create picks the parent and sets the look once;
 * after that, Straight samples through Bezier, Bezier through SampleBezier, and the result goes
 * through SetPoints to the renderer as screen points. The methods look the object up through the
 * handle on each call, so on an empty or destroyed line the setters do nothing and Points returns
 * an empty list.
 */
#include "ui/tools/ToolLine.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLineRenderer.h"
#include "ui/curves/CurveLines.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/kit/UILineContainer.h"
#include "ui/kit/PanelFrame.h"

namespace Quorvel::UI {

using Engine::UI::UiLineRenderer;

ToolLine ToolLine::Create(const Style& style, Engine::SceneObject* fallback) {
    Engine::SceneObject* parent = fallback;
    // A region of another screen (MINI) has lines of its own: the editor's are hidden there.
    const UIViewContainer* region = fallback ? fallback->GetComponentInParent<UIViewContainer>() : nullptr;
    UILineContainer* lines = region ? region->Lines() : nullptr;
    if (lines) parent = lines->Owner();
    else if (Engine::UI::RectTransform* right = PanelFrame::Get().LineContainerRight.Get()) parent = right->Owner();
    ToolLine line;
    // A curve needs a start and an end, so fewer than 2 points are raised to 2; Bezier then has at
    // least one segment to sample.
    line.points_ = std::max(2, style.points);
    Engine::SceneObject* o = Engine::UI::CreateUiObject(style.name, parent);
    Engine::UI::RectOf(o)->StretchToParent();
    auto* r = o->AddComponent<UiLineRenderer>();
    r->width = style.width;
    r->color = style.color;
    r->textureMode = style.dashed ? UiLineRenderer::TextureMode::Dashed : UiLineRenderer::TextureMode::Solid;
    r->textureScale = style.textureScale;
    line.object_ = o;
    return line;
}

bool ToolLine::Exists() const { return object_.Get() != nullptr; }

UiLineRenderer* ToolLine::Renderer() const {
    Engine::SceneObject* o = object_.Get();
    return o ? o->GetComponent<UiLineRenderer>() : nullptr;
}

void ToolLine::SetActive(bool flag) {
    if (Engine::SceneObject* o = object_.Get(); o && o->ActiveSelf() != flag) o->SetActive(flag);
}

bool ToolLine::Active() const {
    Engine::SceneObject* o = object_.Get();
    return o && o->ActiveSelf();
}

// Clearing the handle makes Exists false at once, and a second Destroy has no effect.
void ToolLine::Destroy() {
    if (Engine::SceneObject* o = object_.Get()) Engine::SceneObject::Destroy(o);
    object_ = nullptr;
}

void ToolLine::SetColor(glm::vec4 color) {
    if (UiLineRenderer* r = Renderer()) r->color = color;
}

void ToolLine::SetPoints(const std::vector<glm::vec2>& screen) {
    if (UiLineRenderer* r = Renderer()) CurveLines::SetScreenPoints(r, screen);
}

std::vector<glm::vec2> ToolLine::SampleBezier(glm::vec2 a, glm::vec2 c0, glm::vec2 c1, glm::vec2 b, int segments) {
    std::vector<glm::vec2> out(static_cast<size_t>(segments) + 1);
    // MakeCPCurve takes each end point followed by its own control, so c1 goes after b here
    // although this function receives it before b.
    CurveLines::MakeCPCurve(out, a, c0, b, c1, segments, 0);
    return out;
}

void ToolLine::Straight(glm::vec2 a, glm::vec2 b) { Bezier(a, a, b, b); }

void ToolLine::Bezier(glm::vec2 a, glm::vec2 c0, glm::vec2 c1, glm::vec2 b) {
    // Points and segments differ by one: the default 61 points give 60 segments, and SampleBezier
    // returns 61 points again.
    SetPoints(SampleBezier(a, c0, c1, b, points_ - 1));
}

std::vector<glm::vec2> ToolLine::Points() const {
    UiLineRenderer* r = Renderer();
    return r ? CurveLines::ScreenPoints(r) : std::vector<glm::vec2>{};
}

void DestroyLines(std::vector<ToolLine>& lines) {
    for (ToolLine& l : lines) l.Destroy();
    lines.clear();
}

} // namespace Quorvel::UI
