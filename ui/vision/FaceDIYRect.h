#pragma once
// A thumbnail of a detected face in the face-reshape panel; a press makes it the face reshaped.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"

#include <opencv2/core.hpp>

#include <memory>

namespace Engine {
class Texture2D;
}
namespace Engine::UI {
class Image;
class RawImage;
} // namespace Engine::UI

namespace Quorvel::UI {

class FaceDIYEditor;

class FaceDIYRect : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    Engine::UI::Image* Frame = nullptr;
    Engine::UI::RawImage* Image = nullptr;

    void Activate(FaceDIYEditor* editor);
    void Deactivate();
    // Shows the face's picture (RGB, bottom row first).
    void Refresh(const cv::Mat& face);
    void Select(bool on);

    void OnPointerDown(Engine::UI::PointerEventData& e);

private:
    FaceDIYEditor* editor_ = nullptr;
    std::shared_ptr<Engine::Texture2D> texture_;
};

} // namespace Quorvel::UI
