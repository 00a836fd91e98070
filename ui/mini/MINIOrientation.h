#pragma once
// The MINI screen and the template player follow the screen's orientation: their canvases scale
// from a landscape reference while the screen is wider than tall and from a portrait one
// otherwise, so a tall window keeps the controls at their size instead of shrinking them to fit
// a landscape width.
namespace Engine {
class SceneObject;
}

namespace Quorvel::UI {

class MINIOrientation {
public:
    // Sets the scaler of the screen root `root` (made by ShellWidgets::ScreenRoot).
    static void FitScaler(Engine::SceneObject* root);
};

} // namespace Quorvel::UI
