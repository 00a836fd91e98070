#pragma once
// The key marks of one clip row: a small read-only marker per key of the row's layer (its own
// keys, not those of its children) along the row's bar, drawn in the layer colour's inverse. The
// time bar's rows show them for the selected layer, the clip editor's rows for each clip.
#include "ui/kit/Widget.h"

#include <memory>
#include <vector>

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class UIParamKey;

class UIKeyMarks : public Widget {
public:
    // The mark strip stretched over `bar`; `row` is the clip row whose height sizes the marks.
    static UIKeyMarks* Create(Engine::SceneObject* bar, Widget* row);

    // Rebuilds the marks from the layer's keys (none outside the editor screens).
    void Reset(const std::shared_ptr<Logic::Node>& node);
    // Re-places the marks after the bar moved or its keys changed time.
    void Refresh();
    void Clear();
    const std::vector<UIParamKey*>& Markers() const { return dopeList_; }

    // The time bar's rows rebuild or re-place their marks.
    static void ResetTimeBar();
    static void RefreshTimeBar();

    void OnDestroy() override;

private:
    float fraction(float x) const;

    std::shared_ptr<Logic::Node> node_;
    Widget* row_ = nullptr;
    std::vector<UIParamKey*> dopeList_;
};

} // namespace Quorvel::UI
