#pragma once
// The output image at the project's aspect ratio, and the one place where screen points and
// normalised viewport points ((0, 0) bottom-left, (1, 1) top-right) convert into each other.
// Zoom and pan live in the output group's transform, so the GPU scales and moves the picture.
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"

#include <glm/glm.hpp>
#include <memory>

namespace Engine {
class Texture;
}

namespace Quorvel::UI {

class UIViewport : public Engine::Behaviour {
public:
    static constexpr float MinZoom = 0.2f;
    static constexpr float MaxZoom = 10.0f;
    // The scale one wheel notch adds: what x frame time x 20 gives at 60 frames a second, fixed
    // so that a notch is the same step however long the frame took (a busy machine would
    // otherwise zoom in and back out by the same notches to another scale).
    static constexpr float WheelStep = 20.0f / 60.0f;

    Engine::UI::RawImage* Image = nullptr;
    Engine::UI::Image* EmptyPage = nullptr;

    // Builds the image under this object (called once by the view region).
    void Build();
    void Reset();
    void SetView(std::shared_ptr<Engine::Texture> tex);
    void EnableUpsideDown(bool flag);
    // Re-reads the image's screen corners (after layout changes).
    void RefreshCorners();

    glm::vec2 BL() const { return bl_; }
    glm::vec2 ScreenSize() const { return size_; }
    float AspectRatio() const { return aspect_; }

    glm::vec2 NormalizePoint(glm::vec2 pos) const;
    glm::vec2 DeNormalizePoint(glm::vec2 point) const;
    glm::vec2 NormalizeScreen(glm::vec2 v) const;
    glm::vec2 DeNormalizeScreen(glm::vec2 v) const;

    // Zoom about the screen point `center`: a wheel step (`scroll`, the scale changes by
    // tar.y x WheelStep) or a target scale tar.x. The canvas point under `center` stays.
    void Zoom(glm::vec2 tar, glm::vec2 center, bool scroll);
    void Move(glm::vec2 delta); // screen pixels
    void ResetZoomOffset();
    float CurrentZoom() const;
    glm::vec2 CurrentPan() const;

    // The loupe over the picture around a screen point while a canvas tool drags, and its end.
    void ShowMagnifier(glm::vec2 screen);
    void HideMagnifier();

    void LateUpdate() override;

private:
    void fit();
    void redraw();

    std::shared_ptr<Engine::Texture> shown_;
    bool upsideDown_ = false;
    float aspect_ = 16.0f / 9.0f;
    glm::vec2 bl_{0.0f}, size_{1.0f};
};

} // namespace Quorvel::UI
