#pragma once
// The ruler of the time bar: a tick per segment over the shown range, every fifth labelled
// "h:mm:ss:ff". The segment count follows the shared zoom so that at the maximum zoom there is a
// tick per frame. Only the ticks inside the visible part (plus one each side) are shown; tick
// objects are pooled and never destroyed while the ruler lives.
#include "ui/kit/Widget.h"

#include <vector>

namespace Engine::UI {
class Image;
class Label;
} // namespace Engine::UI

namespace Quorvel::UI {

class TimeScroll;

class UITimeScaleUnit : public Widget {
public:
    Engine::UI::Label* Text = nullptr;
    Engine::UI::Image* Line = nullptr;
    // edge: 0 the ruler's first tick, 1 its last, -1 any other.
    void Activate(float start, float unit, int index, int edge);
};

class UITimeScale : public Widget {
public:
    struct UnitItem {
        float Unit = 0.0f;
        int Index = 0;
    };

    TimeScroll* ScrollRect = nullptr;

    static UITimeScale* Create(Engine::SceneObject* parent);

    void Reset(float start, float duration);
    void Reset();
    void Refresh();
    void Layout();
    // Screen x of the nearer tick (a tie goes to the later one), and the same for a content fraction.
    float SnapToUnit(float x) const;
    float SnapToUnitByP(float p) const;
    static float CalculateMaxScale(float duration);

    int Segments() const { return segments_; }
    float Start() const { return start_; }
    float Duration() const { return duration_; }
    // The ticks shown now, left to right.
    std::vector<UITimeScaleUnit*> ShownUnits() const;

private:
    UITimeScaleUnit* SpawnUnit();

    float duration_ = 0.0f;
    float start_ = 0.0f;
    int segments_ = 20;
    int oriSegments_ = 20;
    std::vector<UnitItem> units_;
    std::vector<UITimeScaleUnit*> objPool_;
    int lastLevel_ = -1;
};

} // namespace Quorvel::UI
