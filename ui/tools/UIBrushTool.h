#pragma once
// What the three brush tools share: a stroke over the preview. The pointer is taken into the
// prop's normalised layer space; drag begin starts a stroke, every drag step extends it, drag end
// closes it, and a tap without a drag paints one dab as a whole stroke. The magnifier follows the
// pointer while it is down. Drags with another button than the primary one pan the view.
#include "engine/ui/EventHandlers.h"
#include "ui/tools/UIViewTool.h"

#include <glm/vec2.hpp>

#include <functional>

#include <string>

namespace Engine::UI {
class Label;
}
namespace Quorvel::Data {
class DataTransform;
}

namespace Quorvel::UI {

class UIIcon;

class UIBrushTool : public UIViewTool {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override {}
    void Deactivate() override;

    void OnPointerDown(Engine::UI::PointerEventData& e);
    void OnPointerUp(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

    // A screen point in the prop's normalised layer space.
    glm::vec2 StrokePoint(glm::vec2 screen) const;
    bool Dragged() const { return dragged_; }

protected:
    // The prop's own stroke protocol (the stroke time is the layer's local time).
    virtual void BeginStroke(float time, glm::vec2 p) = 0;
    virtual void PaintStroke(glm::vec2 p, bool dragging) = 0;
    virtual void EndStroke() = 0;
    // Where the pointer is, on press and on every drag step.
    virtual void OnPointerAt(glm::vec2) {}
    // After a dragged stroke has closed (a tap does not count).
    virtual void AfterDraggedStroke() {}

    // True when the coming activation only re-shows the tool: it is still on, or was switched off
    // in this same frame (the panels re-show after every edit), for the prop at the same place of
    // the same layer (an undo of a stroke puts a copy of the prop there).
    bool ReShowing(const NodePtr& node, const PropPtr& data) const;
    void RedrawLayer() const;
    static void ClearFrameCache();
    // A switch button in the tool's top-left row (`slot` 0, 1, ...) with the text shown while it
    // is on, and its look.
    UIIcon* SwitchButton(int slot, const std::string& name, const std::string& svg, const std::string& textKey,
                         Engine::UI::Label** text, std::function<void()> onClick);
    static void ShowSwitch(UIIcon* icon, Engine::UI::Label* text, bool on);

    // The layer's transform, or the output group's for a prop drawn after it.
    Data::DataTransform* transform_ = nullptr;
    bool dragged_ = false;

private:
    bool panning_ = false;
    int offFrame_ = -1;
    int propIndex_ = -1;
};

} // namespace Quorvel::UI
