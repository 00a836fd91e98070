#pragma once
// The building blocks the colour panels' templates share: a row of tabs, a grid behind a curve
// area, a slider, and a text in the panel's colours.
#include "ui/kit/ShellWidgets.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Texture2D;
}
namespace Engine::UI {
class Slider;
}

namespace Quorvel::UI::ColourPanelParts {

inline const glm::vec4 kSelectedText{1, 1, 1, 1}, kOtherText{0.5f, 0.5f, 0.5f, 1};

// A panel's root: `height` tall across its row, on the panels' dark background.
void PanelRoot(Engine::SceneObject& root, float height);

struct Tab {
    Engine::UI::Image* Bkg = nullptr;
    Engine::UI::Label* Label = nullptr;
};
// Equal tabs across the top `height` of `parent`, inset by `inset`; each runs its action on a tap.
std::vector<Tab> Tabs(Engine::SceneObject* parent, const std::vector<std::string>& texts,
                      const std::vector<std::function<void()>>& actions, float height, float inset);
// A grid of `columns` x `rows` cells filling `parent`.
void Grid(Engine::SceneObject* parent, int columns, int rows);
// A round picture of `size` texels with a soft rim: the colour at each offset from the centre,
// (dx, dy) in units of the radius.
std::shared_ptr<Engine::Texture2D> Disc(int size, const std::function<glm::vec3(float dx, float dy)>& colour);
// The hue at an offset from a disc's centre: the angle as a fraction of a turn, counter-clockwise
// from the right (0 to 1).
float HueAt(float dx, float dy);
// A horizontal slider filling `parent` (0..1).
Engine::UI::Slider* Slider(Engine::SceneObject* parent, const std::string& name);

} // namespace Quorvel::UI::ColourPanelParts
