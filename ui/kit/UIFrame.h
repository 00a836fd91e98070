#pragma once
// The outline drawn around a selected or highlighted item. Its own copy of the outline material
// gets the frame's size divided by the canvas scale, so the border keeps its thickness on screen
// whatever the item's size. The values are re-sent whenever the frame's screen size changes.
#include "engine/gpu/Material.h"
#include "engine/ui/Image.h"
#include "ui/kit/Widget.h"

#include <memory>

namespace Quorvel::UI {

class UIFrame : public Widget {
public:
    enum class EStyle : int { Full = 0, Top = 1 };
    enum class EColor : int { Blue = 0, White = 1, Yellow = 2, Custom = 3 };
    static constexpr const char* OutlineShader = "Quorvel/UI/outline";

    Engine::UI::Image* Image = nullptr;
    EStyle Style = EStyle::Full;
    EColor FrameColor = EColor::Blue;
    glm::vec4 CustomColor{1.0f};
    float SelectOutLineSize = 4;

    glm::vec4 OutlineColor() const;
    // Sends the outline values when the screen size changed (always when forced).
    void Refresh(bool force);
    // A fresh copy of the outline material for this frame, then a refresh.
    void ResetMaterial();
    Engine::Material* MaterialInstance() const { return matInstance_.get(); }

    void OnCreated() override;
    void OnEnable() override { lastSize_ = glm::vec2(0.0f); }
    void OnDisable() override { lastSize_ = glm::vec2(0.0f); }
    void LateUpdate() override;

private:
    std::shared_ptr<Engine::Material> matInstance_;
    glm::vec2 lastSize_{0.0f};
    Engine::SceneObject* parent_ = nullptr;
};

} // namespace Quorvel::UI
