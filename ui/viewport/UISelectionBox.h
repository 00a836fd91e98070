#pragma once
// The rubber-band rectangle tools draw while the user drags out a selection: a dashed line
// whose dashes run along it at two texture lengths per second. It lives on the editor canvas in
// a full-canvas line container; each view region makes its own (UIViewContainer::SelectionBox),
// which goes with the region.
#include "ui/kit/Widget.h"

#include <glm/glm.hpp>

namespace Engine::UI {
class UiLineRenderer;
}

namespace Quorvel::UI {

class UILineContainer;

class UISelectionBox : public Widget {
public:
    static constexpr int PointCount = 5;
    static constexpr float TextureScale = 4.0f;

    // A hidden box over the whole of `canvas`.
    static UISelectionBox* Create(Engine::SceneObject* canvas);

    // The rectangle with corners `start` and `end` (screen points).
    void Draw(glm::vec2 start, glm::vec2 end, glm::vec4 color);
    void Draw(glm::vec2 start, glm::vec2 end) { Draw(start, end, glm::vec4(1.0f)); }
    void Hide();
    bool Shown() const;
    // Destroys the line and makes a fresh one (after the regions are rebuilt).
    void ResetLine();
    void OnOrientationChanged() { ResetLine(); }
    Engine::UI::UiLineRenderer* Line() const { return selectionLine_; }

    // The dashes' texture offset `t` seconds after start-up.
    static float DashOffset(float t);
    void Update() override;

private:
    Engine::UI::UiLineRenderer* selectionLine_ = nullptr;
    UILineContainer* container_ = nullptr;
};

} // namespace Quorvel::UI
