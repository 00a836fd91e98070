#pragma once
// The pop-up with the file information of the selected media layer: the fields, given separated
// by "|", one paragraph each, on a box that fits the text. A tap anywhere closes it.
#include "engine/scene/Component.h"

#include <string>

namespace Engine::UI {
class Image;
class Label;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIMediaInfo : public Engine::Behaviour {
public:
    // The widest the text gets before it wraps, in canvas units.
    static constexpr float MaxTextWidth = 640.0f;

    Engine::UI::Label* Text = nullptr;
    Engine::UI::Image* Bkg = nullptr;

    // The pop-up under `parent`, made on first use.
    static UIMediaInfo* Open(Engine::SceneObject* parent);

    // Shows `info`; the box takes the text's size plus 40 one frame later. `duration` is unused.
    void Activate(const std::string& info, float duration);
    void Deactivate();
    bool IsShown() const;

    // `info` with every "|" turned into a blank line.
    static std::string Paragraphs(const std::string& info);

private:
    void fitBox();
};

} // namespace Quorvel::UI
