#pragma once
// Placement helpers of the home screens beside the shell's builders (ShellWidgets).
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <string>

namespace Quorvel::UI {

class HomeWidgets {
public:
    // Across the parent's width, `top` below its top edge, `height` tall.
    static void PlaceTop(Engine::SceneObject* object, float top, float height);
    // A dialog over `root` (stretched over its parent): the screen dimmed, and a pane-coloured box
    // of `size` in the middle, which is returned.
    static Engine::SceneObject* DimmedBox(Engine::SceneObject* root, glm::vec2 size);
    // The box's "OK" button ("Close"), centred on its bottom edge.
    static Engine::UI::Button* OkButton(Engine::SceneObject* box, std::function<void()> onClick);
    // With its top-right corner at (x, y) from the parent's top-right corner.
    static void PlaceTopRight(Engine::SceneObject* object, float x, float y, float width, float height);
    // A pane-coloured button with an icon left of its label.
    static Engine::UI::Button* IconTextButton(Engine::SceneObject* parent, const std::string& name,
                                              const std::string& icon, const std::string& text,
                                              std::function<void()> onClick);
    static Engine::UI::Image* IconOf(Engine::UI::Button* button);
    // Screens are built before the string table loads, with keys as their texts; this shows
    // every label under `root` whose text is a key ("_...") in the interface language.
    static void LocaliseTree(Engine::SceneObject* root);
    static Engine::UI::Label* LabelOf(Engine::UI::Button* button);
    // `preferred` when it stands out from `bkg`, else the shell's light or dark text colour,
    // whichever does: a theme's colour meant for its own backgrounds may sit on a fixed one.
    static glm::vec4 ReadableOn(const glm::vec4& bkg, const glm::vec4& preferred);
};

} // namespace Quorvel::UI
