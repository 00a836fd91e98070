#pragma once
// The loupe on the overlay canvas: an enlarged patch of the picture around the finger, placed
// where the finger does not cover it and kept on screen. It hides itself while more than one
// finger touches the screen.
#include "ui/kit/Widget.h"

#include <glm/glm.hpp>

#include <memory>

namespace Engine {
class Material;
class RenderTexture;
class Texture;
class Texture2D;
} // namespace Engine
namespace Engine::UI {
class RawImage;
}

namespace Quorvel::UI {

class UIScreenMagnifier : public Widget {
public:
    static constexpr int ZOOM_PIXELS = 50;
    static constexpr int ZoomRTSize = 128;
    static constexpr float LoupeSize = 180.0f; // canvas units

    Engine::UI::RawImage* Preview = nullptr;

    // The overlay's loupe, made (hidden) on first use; null without a scene.
    static UIScreenMagnifier* Instance();
    static UIScreenMagnifier* Existing();

    // How far above or below the finger the loupe sits.
    static float Offset(glm::vec2 screen, bool landscape);
    // Where the loupe's centre goes for a finger at `screenPos` on a `screen`-sized screen, the
    // loupe being `loupe` pixels: portrait above or below the finger, landscape beside it in the
    // viewport pane's centre (`paneCenterX`), or at the far edge in full screen. With `fromTex`
    // (the eyedropper) the loupe is always above or below the finger and only x is kept on screen.
    static glm::vec2 Place(glm::vec2 screenPos, glm::vec2 screen, glm::vec2 loupe, bool landscape, bool fullScreen,
                           float paneCenterX, bool fromTex);
    // The 50 x 50 patch of `src` around the pixel `center` (truncated), opaque black outside.
    static void CopyPatch(const Engine::Texture2D& src, glm::vec2 center, Engine::Texture2D& dst);

    // Loupe from a render target, `center` normalised on it.
    void ShowRT(const std::shared_ptr<Engine::Texture>& rt, glm::vec2 center, glm::vec2 screenPos);
    // Loupe from a readable image, `center` in its pixels.
    void ShowTex(const Engine::Texture2D& tex, glm::vec2 center, glm::vec2 screenPos);
    void Hide();
    bool Shown() const;

    void LateUpdate() override;
    void OnDestroy() override;

private:
    void place(glm::vec2 screenPos, bool fromTex);

    std::shared_ptr<Engine::Material> blitMat_;
    std::shared_ptr<Engine::Texture2D> zoomTex_;
    std::shared_ptr<Engine::RenderTexture> zoomRT_;
};

} // namespace Quorvel::UI
