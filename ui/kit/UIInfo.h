#pragma once
// The toast: a short text shown above a point of interest over the viewport's pane, for a
// duration of real time (zero or less: until hidden). A new activation restarts its timer.
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/kit/Widget.h"

#include <string>

namespace Quorvel::UI {

class UIInfo : public Widget {
public:
    Engine::UI::Label* Text = nullptr;

    // `pos.y` is the point's screen height (pixels); x follows the viewport pane's centre. On a
    // desktop a toast with `excludePc` never shows.
    void Activate(glm::vec2 pos, const std::string& text, float duration, bool excludePc);
    void Deactivate();
    bool Shown() const;

    void OnCreated() override;
    void Update() override;

private:
    float duration_ = -1;
    double startTime_ = 0;
};

} // namespace Quorvel::UI
