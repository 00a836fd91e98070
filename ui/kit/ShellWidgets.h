#pragma once
// Small builders shared by the editor shell's regions: a tinted panel, an icon button and a
// text label, each placed by the caller.
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <functional>
#include <string>

namespace Quorvel::UI {

struct ShellColors {
    static glm::vec4 Bkg() { return {0.11f, 0.115f, 0.13f, 1.0f}; }
    static glm::vec4 Pane() { return {0.15f, 0.155f, 0.175f, 1.0f}; }
    static glm::vec4 Bar() { return {0.19f, 0.195f, 0.22f, 1.0f}; }
    static glm::vec4 Front() { return {0.92f, 0.92f, 0.94f, 1.0f}; }
    static glm::vec4 Dim() { return {0.45f, 0.46f, 0.50f, 1.0f}; }
    // The colour theme's frame colour (UIStyle::FrameColor1), read when asked.
    static glm::vec4 Accent();
    static glm::vec4 Warning() { return {0.96f, 0.58f, 0.36f, 1.0f}; }
};

class ShellWidgets {
public:
    // A screen of its own above the editor: a root with a canvas drawn in `sortingOrder`, scaled
    // with the window from a 1280 x 720 reference.
    static Engine::SceneObject* ScreenRoot(const std::string& name, int sortingOrder);
    // The screen kept in `handle`, made on its first use: a hidden ScreenRoot carrying a T, whose
    // contents `build(root, screen)` makes.
    template <class T, class Build>
    static T* LazyScreen(Engine::Handle<T>& handle, const std::string& name, int sortingOrder, Build&& build) {
        if (T* screen = handle.Get()) return screen;
        Engine::SceneObject* root = ScreenRoot(name, sortingOrder);
        T* screen = root->AddComponent<T>();
        build(root, screen);
        handle = Engine::Handle<T>(screen);
        root->SetActive(false);
        return screen;
    }
    // The part of a screen inside the safe area: a full-size "Frame" child of `root` kept clear of
    // `edges` (SafeInsets::Edge flags).
    static Engine::SceneObject* ScreenFrame(Engine::SceneObject* root, int edges);
    // A full-size child with a plain colour (it takes pointer hits when `blocks`).
    static Engine::UI::Image* Panel(Engine::SceneObject* parent, const std::string& name, const glm::vec4& color,
                                    bool blocks = true);
    // A shade of `color` over the parent's full height from its left edge, taking no hits: the
    // caller sets its x and width (the shades and windows over a strip of frames).
    static Engine::UI::Image* Shade(Engine::SceneObject* parent, const std::string& name, const glm::vec4& color);
    // A square button with an "Icon" child; `size` in canvas units.
    static Engine::UI::Button* IconButton(Engine::SceneObject* parent, const std::string& name, const std::string& icon,
                                          float size, std::function<void()> onClick);
    static Engine::UI::Label* Text(Engine::SceneObject* parent, const std::string& name, const std::string& text,
                                   float fontSize, Engine::UI::HAlign align = Engine::UI::HAlign::Left);
    // A button with a centred "Label" on a pane-coloured face.
    static Engine::UI::Button* TextButton(Engine::SceneObject* parent, const std::string& name, const std::string& text,
                                          std::function<void()> onClick);
    // Places `object` at `inset` from the left (or right when negative) edge, centred vertically.
    static void PlaceH(Engine::SceneObject* object, float inset, float width, float height);
    // Places `object` with its top-left corner at (x, y) below its parent's top-left corner.
    static void PlaceTopLeft(Engine::SceneObject* object, float x, float y, float width, float height);
};

} // namespace Quorvel::UI
