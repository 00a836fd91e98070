#pragma once
// A vertical list of rows that each keep their own height (a prop row, a parameter row, a row
// holding rows of its own). Rows say that their height changed; the list lays itself out again
// once, late in the frame, however many rows asked: it sums the shown rows' heights with the
// spacing and padding of its layout group, hands the total to its owner (`OnLaidOut`, which sizes
// the row holding the list), marks the layout for the engine's pass that places the rows, and
// passes the change up to the list holding that row. Deeper lists settle first, so one frame
// settles a whole nest.
//
// A list of many rows of one height (a tree of layers) uses the fixed mode instead: it makes rows
// only for the window its rectangle shows at the scroll offset, places them itself (no layout
// group), and reuses them as the window moves, handing each shown row its index to bind.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <functional>
#include <vector>

namespace Engine::UI {
class HorizontalOrVerticalLayoutGroup;
}

namespace Quorvel::UI {

class RowList : public Engine::Behaviour {
public:
    // Called after each layout with the list's content height.
    std::function<void(float contentHeight)> OnLaidOut;

    // The fixed mode's row maker (a row under `list`, sized and anchored by the maker), the
    // binding of a shown row to its index (each layout, for every row in the window) and the
    // release of a row the window left (it is hidden first).
    using MakeRow = std::function<Engine::SceneObject*(Engine::SceneObject* list)>;
    using BindRow = std::function<void(Engine::SceneObject* row, int index)>;
    using ReleaseRow = std::function<void(Engine::SceneObject* row)>;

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

    // Switches to rows of `rowHeight` laid out top down from the rectangle's top edge.
    void UseFixedRows(float rowHeight, MakeRow make, BindRow bind, ReleaseRow release = {});
    bool Fixed() const { return rowHeight_ > 0.0f; }
    float FixedRowHeight() const { return rowHeight_; }
    // The number of rows; the scroll offset is clamped to the new length.
    void SetCount(int count);
    int Count() const { return count_; }
    // The offset of the window's top from the first row's top, clamped to the rows below it.
    void SetScroll(float offset);
    float Scroll() const { return scroll_; }
    // Scrolls the least that shows row `index` whole.
    void ScrollIntoView(int index);
    // The rows made so far: no more than the window has ever shown at once.
    const std::vector<Engine::SceneObject*>& Made() const { return made_; }

    void LateUpdate() override;
    void OnDestroy() override;

private:
    void layOut();
    void layOutWindow();
    float windowHeight() const;
    Engine::UI::HorizontalOrVerticalLayoutGroup* group() const;

    bool pending_ = false;
    float rowHeight_ = 0.0f;
    int count_ = 0;
    float scroll_ = 0.0f;
    MakeRow make_;
    BindRow bind_;
    ReleaseRow release_;
    std::vector<Engine::SceneObject*> made_;
};

// A row's height as its list counts it: the widget's GetLayoutHeight, else the rectangle's height
// while shown in the hierarchy, else 0.
float RowHeightOf(const Engine::SceneObject* row);

} // namespace Quorvel::UI
