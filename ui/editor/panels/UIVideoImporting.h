#pragma once
// The overlay panel that shows the progress of a video the media importer converts or copies:
// a text and a bar. Made on the overlay canvas on first use.
#include "ui/kit/Widget.h"

#include <string>

namespace Engine::UI {
class Image;
class Label;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIVideoImporting : public Widget {
public:
    Engine::UI::Label* Info = nullptr;
    Engine::UI::Image* ProgressFill = nullptr;
    Engine::UI::Image* ProgressBkg = nullptr;

    // The overlay's panel, made (hidden) on first use; null without a scene.
    static UIVideoImporting* Instance();
    // The panel when it exists (never makes one).
    static UIVideoImporting* Existing();

    // Shows `info` with the bar filled to `p` (0..1, clamped).
    void Show(const std::string& info, float p);
    void Deactivate();
    bool Shown() const;

    void OnDestroy() override;
};

} // namespace Quorvel::UI
