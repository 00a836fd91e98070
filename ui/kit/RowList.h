#pragma once
// A vertical list of rows that each keep their own height (a prop row, a parameter row, a row
// holding rows of its own). Rows say that their height changed; the list lays itself out again
// once, late in the frame, however many rows asked: it sums the shown rows' heights with the
// spacing and padding of its layout group, hands the total to its owner (`OnLaidOut`, which sizes
// the row holding the list), marks the layout for the engine's pass that places the rows, and
// passes the change up to the list holding that row. Deeper lists settle first, so one frame
// settles a whole nest.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <functional>

namespace Engine::UI {
class HorizontalOrVerticalLayoutGroup;
}

namespace Quorvel::UI {

class RowList : public Engine::Behaviour {
public:
    // Called after each layout with the list's content height.
    std::function<void(float contentHeight)> OnLaidOut;

    // The list directly holding `row` (on its parent), or null.
    static RowList* Of(const Engine::SceneObject* row);
    // `row`'s height changed: its list lays out again this frame (nothing when it sits in none).
    static void RowChanged(const Engine::SceneObject* row);
    // Lays out every list that asked, deepest first; each at most once. LateUpdate runs it.
    static void Settle();

    // The padding, the shown rows' heights and the spacing between them.
    float ContentHeight() const;
    // Asks for a layout this frame.
    void QueueLayout();
    bool Pending() const { return pending_; }

    void LateUpdate() override;
    void OnDestroy() override;

private:
    void layOut();
    Engine::UI::HorizontalOrVerticalLayoutGroup* group() const;

    bool pending_ = false;
};

// A row's height as its list counts it: the widget's GetLayoutHeight, else the rectangle's height
// while shown in the hierarchy, else 0.
float RowHeightOf(const Engine::SceneObject* row);

} // namespace Quorvel::UI
