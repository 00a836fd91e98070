/*
 * Divides a time range into equal segments and shows a tick at each boundary that falls inside the
 * scroll view. Reset takes the range and the base segment count, Refresh rescales that count by
 * the zoom, and both rebuild the tick list and end in Layout, which places pooled objects.
 * Snapping uses the same list and content position as Layout, so it lands on ticks even where they
 * are scrolled out of view.
 */
#include "ui/timeline/UITimeScale.h"

#include "model/ProjectConfig.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/kit/UIStyle.h"
#include "ui/timeline/TimeAxis.h"
#include "ui/timeline/TimeScroll.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using namespace Engine::UI;

namespace {
constexpr float TickWidth = 90.0f;
constexpr float LongTop = 20.0f, ShortTop = 27.0f;
} // namespace

void UITimeScaleUnit::Activate(float start, float unit, int index, int edge) {
    Owner()->SetActive(true);
    // Lines hang from the ruler's bottom: long under a label, short between labels.
    RectTransform* line = RectOf(Line->Owner());
    // Indices 0, 5, 10 and so on get the label and the long line; the rest return here with the
    // label switched off, since a pooled object may have shown one before.
    if (index % 5 != 0) {
        Text->Owner()->SetActive(false);
        line->SetOffsetMax(glm::vec2(line->OffsetMax().x, -ShortTop));
        return;
    }
    line->SetOffsetMax(glm::vec2(line->OffsetMax().x, -LongTop));
    Text->Owner()->SetActive(true);
    // The first label starts at its tick and the last one ends there, so neither hangs over the
    // ruler's ends; the others are centred.
    const float pivot = edge == 0 ? 0.0f : edge == 1 ? 1.0f : 0.5f;
    Text->alignment = edge == 0 ? HAlign::Left : edge == 1 ? HAlign::Right : HAlign::Center;
    RectTransform* text = RectOf(Text->Owner());
    text->SetPivot(glm::vec2(pivot, 1.0f));
    text->SetAnchors(glm::vec2(0.5f, 1.0f), glm::vec2(0.5f, 1.0f));
    text->SetAnchoredPosition(glm::vec2(0.0f, -2.0f));
    // With start 10, unit 0.5 and index 15 the label shows the time 17.5.
    const float t = start + static_cast<float>(index) * unit;
    Text->SetText(TimeAxis::TickLabel(t, ProjectConfig::Instance().FPS()));
    if (unit >= 3600.0f)
        Engine::Log::Error("video duration is too long, not supported, time unit :" + std::to_string(unit));
}

UITimeScale* UITimeScale::Create(Engine::SceneObject* parent) {
    Engine::SceneObject* o = CreateUiObject("TimeScale", parent);
    auto* s = o->AddComponent<UITimeScale>();
    s->ScrollRect = TimeScroll::Create(o, "Scroll");
    return s;
}

float UITimeScale::CalculateMaxScale(float duration) { return TimeAxis::MaxScale(duration); }

void UITimeScale::Reset(float start, float duration) {
    Owner()->SetActive(true);
    start_ = start;
    duration_ = duration;
    // oriSegments_ stays at the base count while zooming, so Refresh scales from it each time and
    // zoom steps do not compound.
    segments_ = oriSegments_ = TimeAxis::Seg();
    Reset();
}

void UITimeScale::Reset() {
    units_.clear();
    const float unit = duration_ / static_cast<float>(segments_);
    // One more tick than segments, as both ends get one: 10 seconds in 20 segments make 21 ticks,
    // 0.5 apart.
    for (int i = 0; i <= segments_; ++i) units_.push_back({unit, i});
    Layout();
}

void UITimeScale::Refresh() {
    segments_ = TimeAxis::Segments(UIStyle::Instance().TimeLineZoom, oriSegments_);
    Reset();
    const float u = duration_ / static_cast<float>(segments_);
    const int level = u < 1.0f ? 0 : u < 60.0f ? 1 : u < 3600.0f ? 3 : 0;
    if (level != lastLevel_) {
        Reset();
        lastLevel_ = level;
    }
}

// Hands out the first inactive pooled object and builds a new one only if all are in use, so
// Layout must deactivate the old ticks first.
UITimeScaleUnit* UITimeScale::SpawnUnit() {
    for (UITimeScaleUnit* u : objPool_)
        if (!u->Owner()->ActiveSelf()) {
            u->Owner()->SetActive(true);
            return u;
        }
    Engine::SceneObject* o = CreateUiObject("Unit", ScrollRect->content->Owner());
    RectTransform* r = RectOf(o);
    // Anchored to the content's left edge with a centred pivot, so the anchored x set in Layout is
    // the tick's distance from that edge.
    r->SetAnchors(glm::vec2(0.0f, 0.0f), glm::vec2(0.0f, 1.0f));
    r->SetPivot(glm::vec2(0.5f, 0.5f));
    r->SetSizeDelta(glm::vec2(TickWidth, 0.0f));
    auto* unit = o->AddComponent<UITimeScaleUnit>();
    Engine::SceneObject* line = CreateUiObject("Line", o);
    RectTransform* lr = RectOf(line);
    lr->SetAnchors(glm::vec2(0.5f, 0.0f), glm::vec2(0.5f, 1.0f));
    lr->SetSizeDelta(glm::vec2(2.0f, 0.0f));
    lr->SetOffsetMin(glm::vec2(-1.0f, 0.0f));
    lr->SetOffsetMax(glm::vec2(1.0f, -LongTop));
    unit->Line = line->AddComponent<Image>();
    unit->Line->color = UIStyle::Instance().Front(3);
    unit->Line->raycastTarget = false;
    Engine::SceneObject* text = CreateUiObject("Text", o);
    RectOf(text)->SetSizeDelta(glm::vec2(TickWidth * 1.6f, 22.0f));
    unit->Text = text->AddComponent<Label>();
    unit->Text->fontSize = 15.0f;
    unit->Text->wrap = false;
    unit->Text->color = UIStyle::Instance().Front(1);
    objPool_.push_back(unit);
    return unit;
}

// Works in two widths: the screen width decides which ticks are visible, the content's own width
// positions them. With fewer than two ticks or no width, the ruler stays blank.
void UITimeScale::Layout() {
    for (UITimeScaleUnit* u : objPool_) u->Owner()->SetActive(false);
    if (units_.size() < 2) return;
    const float W = ScrollRect->ContentWidth();
    const float cl = ScrollRect->ContentLeft(), cw = ScrollRect->ContentScreenWidth();
    const float vl = ScrollRect->ViewLeft(), vr = ScrollRect->ViewRight();
    if (cw <= 0.0f) return;
    const int s = static_cast<int>(units_.size()) - 1;
    // With the content at -500, 2000 wide, the view from 0 to 1000 and 20 segments, first is 5 - 1
    // = 4 and last is 15 + 1 = 16. The margin absorbs rounding; the test in the loop then drops 4
    // and 16, which lie outside the view.
    const int first = std::max(0, static_cast<int>(std::floor((vl - cl) / cw * s)) - 1);
    const int last = std::min(s, static_cast<int>(std::ceil((vr - cl) / cw * s)) + 1);
    for (int i = first; i <= last; ++i) {
        const float d = static_cast<float>(i) / static_cast<float>(s);
        const float x = cl + cw * d;
        if (x < vl - 1.0f || x > vr + 1.0f) continue;
        UITimeScaleUnit* u = SpawnUnit();
        const int edge = i == 0 ? 0 : i == s ? 1 : -1;
        u->Activate(start_, units_[i].Unit, units_[i].Index, edge);
        RectOf(u->Owner())->SetAnchoredPosition(glm::vec2(W * d, 0.0f));
    }
}

std::vector<UITimeScaleUnit*> UITimeScale::ShownUnits() const {
    std::vector<UITimeScaleUnit*> out;
    for (UITimeScaleUnit* u : objPool_)
        if (u->Owner()->ActiveSelf()) out.push_back(u);
    std::sort(out.begin(), out.end(), [](UITimeScaleUnit* a, UITimeScaleUnit* b) {
        return RectOf(a->Owner())->AnchoredPosition().x < RectOf(b->Owner())->AnchoredPosition().x;
    });
    return out;
}

// With the content at -500, 2000 wide and 20 segments, x 130 is at tick position 6.3 and returns
// tick 6, at 100. Without segments or width, x comes back unchanged.
float UITimeScale::SnapToUnit(float x) const {
    const int s = static_cast<int>(units_.size()) - 1;
    const float cl = ScrollRect->ContentLeft(), cw = ScrollRect->ContentScreenWidth();
    if (s < 1 || cw <= 0.0f) return x;
    const int tick = TimeAxis::NearestTick((x - cl) / cw * static_cast<float>(s), s);
    return cl + cw * static_cast<float>(tick) / static_cast<float>(s);
}

// Goes through screen x and back, so both forms pick the same tick: with 20 segments 0.33 is
// position 6.6 and returns 0.35.
float UITimeScale::SnapToUnitByP(float p) const {
    const float cl = ScrollRect->ContentLeft(), cw = ScrollRect->ContentScreenWidth();
    if (cw <= 0.0f) return p;
    return (SnapToUnit(cl + cw * p) - cl) / cw;
}

} // namespace Quorvel::UI
