#pragma once
// The frame-cache strip under the time bar: which frames of the fetch node are cached or being
// fetched, over the visible part only, painted into an RGBA texture of at most 128 pixels.
#include "ui/kit/Widget.h"

#include <memory>
#include <vector>

namespace Engine {
class Texture2D;
}
namespace Engine::UI {
class RawImage;
}

namespace Quorvel::UI {

class TimeScroll;

class UIPreviewStatus : public Widget {
public:
    TimeScroll* ScrollRect = nullptr;
    Engine::UI::RawImage* Image = nullptr;

    static UIPreviewStatus* Create(Engine::SceneObject* parent);
    void Refresh();
    // The pixels of the last refresh, RGBA, left to right.
    const std::vector<unsigned char>& Pixels() const { return pixels_; }

private:
    std::shared_ptr<Engine::Texture2D> statusTex_;
    std::vector<unsigned char> pixels_;
};

} // namespace Quorvel::UI
