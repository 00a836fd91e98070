#pragma once
// One binding from a control to the parameters it edits, so that every control edits one way: a
// drag is Begin, a Step for each move and End, one undo step; a tap, a choice or typed text is
// Once, one undo step too. While a drag runs the dragged parameter's expression rests, so the
// value follows the pointer; a keyed row opens before the first change so that the change shows
// on its key strip. What shows the value (the control's row, the canvas tool, the key marks) is
// refreshed here and nowhere else; the panels follow the closed step through EditorEvents::Edited,
// and the viewer shows the frame anew when the step is recorded. Main thread only.
#include <functional>
#include <memory>
#include <vector>

namespace Quorvel::Data {
class BaseParam;
}

namespace Quorvel::UI {

class UIParamItem;

class ParamEdit {
public:
    using ParamPtr = std::shared_ptr<Data::BaseParam>;
    using ParamList = std::vector<ParamPtr>;
    using Change = std::function<void()>;

    // What shows the edited value besides the layer's picture.
    struct Shows {
        // The canvas tool over the layer, after each change.
        bool tool = false;
        // The time bar's key marks, once the edit ends.
        bool keyMarks = false;
        // The control's own texts, after each change.
        std::function<void()> row;
    };

    ParamEdit() = default;
    explicit ParamEdit(Shows shows) : shows_(std::move(shows)) {}

    // A drag begins on `params` (what it changes and what an undo restores). `dragged`, when it
    // is animated, has its expression rest until End; `row`, when its parameter has keys, opens.
    void Begin(const ParamList& params, const ParamPtr& dragged = nullptr, UIParamItem* row = nullptr);
    void Begin(const ParamPtr& param) { Begin(ParamList{param}); }
    // One move of the drag: applies `change`, redraws the layer, then refreshes what shows it.
    // A step before Begin still applies `change`, as no step to undo.
    void Step(const Change& change);
    // The drag ends: one undo step when it changed anything. Nothing when no drag is open.
    void End();
    bool Open() const { return open_; }

    // A tap, a choice or typed text: `change` applied as one step.
    void Once(const ParamList& params, const Change& change);
    void Once(const ParamPtr& param, const Change& change) { Once(ParamList{param}, change); }
    // A tap, a choice or typed text where nothing shows the value but the layer and the panels.
    static void Apply(const ParamList& params, const Change& change);
    static void Apply(const ParamPtr& param, const Change& change) { Apply(ParamList{param}, change); }
    // One step that leaves the playback running and the rendered frames as they are (a key added
    // while playing), refreshing nothing.
    static void WhilePlaying(const ParamList& params, const Change& change);

    // Opens `row` when its animated parameter has keys and it is collapsed.
    static void ExpandWhenKeyed(UIParamItem* row, Data::BaseParam* param);

private:
    void refresh();

    Shows shows_;
    ParamPtr dragged_;
    bool expressionWas_ = false;
    bool open_ = false;
};

} // namespace Quorvel::UI
