#pragma once
// The text box tool of 2D text layers: a handle on the middle of each edge of the text box sets
// that side's margin, and a double click on the preview opens the text for typing.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"
#include "ui/tools/ToolPlaceHandle.h"
#include "ui/tools/UIViewTool.h"
#include "ui/props/ParamEdit.h"

#include <array>
#include <vector>

namespace Quorvel::Text {
class ViewText;
}

namespace Quorvel::UI {

class UIToolText;

// At edge Index: 0 left, 1 top, 2 right, 3 bottom.
class UIToolTextHandler : public ToolPlaceHandle<UIToolTextHandler, UIToolText> {
public:
    static void Build(Engine::SceneObject& root);
    static constexpr const char* kMargins[4] = {"_margin/_margin_left", "_margin/_margin_top", "_margin/_margin_right",
                                                "_margin/_margin_bottom"};

    void Refresh();
    void Set(int pointerId, glm::vec2 pos);

    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);
};

class UIToolText : public UIViewTool {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    static constexpr double kInterval = 0.4;

    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;
    // The layer's text view, or none for another kind of layer.
    Text::ViewText* View() const;
    // Places the handles now (a refresh does it one frame later, from the view as it is then).
    void PlaceHandles();
    const std::vector<UIToolTextHandler*>& Handlers() const { return handlers_; }

    void OnPointerClick(Engine::UI::PointerEventData& e);

private:
    std::vector<UIToolTextHandler*> handlers_;
    double lastClick_ = -99.0;
};

} // namespace Quorvel::UI
