#pragma once
// The small builders every screen and panel shares: placed rectangles, tinted panels, icon and
// text buttons, labels, typing fields, dialogs and lazily made screens.
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <string>

namespace Engine::UI {
class InputField;
}

namespace Quorvel::UI {

class UIIcon;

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

// The one vocabulary every screen and panel builds its widgets with.
namespace ShellWidgets {

// A screen of its own above the editor: a root with a canvas drawn in `sortingOrder`, scaled
// with the window from a 1280 x 720 reference.
Engine::SceneObject* ScreenRoot(const std::string& name, int sortingOrder);
// The screen kept in `handle`, made on its first use: a hidden ScreenRoot carrying a T, whose
// contents `build(root, screen)` makes.
template <class T, class Build>
T* LazyScreen(Engine::Handle<T>& handle, const std::string& name, int sortingOrder, Build&& build) {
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
Engine::SceneObject* ScreenFrame(Engine::SceneObject* root, int edges);
// A full-size child with a plain colour (it takes pointer hits when `blocks`).
Engine::UI::Image* Panel(Engine::SceneObject* parent, const std::string& name, const glm::vec4& color,
                         bool blocks = true);
// A shade of `color` over the parent's full height from its left edge, taking no hits: the
// caller sets its x and width (the shades and windows over a strip of frames).
Engine::UI::Image* Shade(Engine::SceneObject* parent, const std::string& name, const glm::vec4& color);
// A square button with an "Icon" child; `size` in canvas units.
Engine::UI::Button* IconButton(Engine::SceneObject* parent, const std::string& name, const std::string& icon,
                               float size, std::function<void()> onClick);
Engine::UI::Label* Text(Engine::SceneObject* parent, const std::string& name, const std::string& text, float fontSize,
                        Engine::UI::HAlign align = Engine::UI::HAlign::Left);
// A button with a centred "Label" on a pane-coloured face.
Engine::UI::Button* TextButton(Engine::SceneObject* parent, const std::string& name, const std::string& text,
                               std::function<void()> onClick);
// Places `object` at `inset` from the left (or right when negative) edge, centred vertically.
void PlaceH(Engine::SceneObject* object, float inset, float width, float height);
// Places `object` with its top-left corner at (x, y) below its parent's top-left corner.
void PlaceTopLeft(Engine::SceneObject* object, float x, float y, float width, float height);
// Places `o` by its anchors, pivot, anchored position and size.
Engine::UI::RectTransform* Place(Engine::SceneObject* o, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                                 glm::vec2 pos, glm::vec2 size);
// A child image of `color` (taking pointer hits when `raycast`).
Engine::UI::Image* Img(Engine::SceneObject* parent, const std::string& name, glm::vec4 color, bool raycast);
// Across the parent's width, `top` below its top edge, `height` tall.
void PlaceTop(Engine::SceneObject* object, float top, float height);
// With its top-right corner at (x, y) from the parent's top-right corner.
void PlaceTopRight(Engine::SceneObject* object, float x, float y, float width, float height);
// A dialog over `root` (stretched over its parent): the screen dimmed, and a pane-coloured box
// of `size` in the middle, which is returned.
Engine::SceneObject* DimmedBox(Engine::SceneObject* root, glm::vec2 size);
// The box's "OK" button ("Close"), centred on its bottom edge.
Engine::UI::Button* OkButton(Engine::SceneObject* box, std::function<void()> onClick);
// A pane-coloured button with an icon left of its label.
Engine::UI::Button* IconTextButton(Engine::SceneObject* parent, const std::string& name, const std::string& icon,
                                   const std::string& text, std::function<void()> onClick);
Engine::UI::Image* IconOf(Engine::UI::Button* button);
Engine::UI::Label* LabelOf(Engine::UI::Button* button);
// The text, small text and icon sizes of the panels' object templates.
inline constexpr float kText = 22, kSmall = 18, kIcon = 34;
Engine::SceneObject* Child(Engine::SceneObject* parent, const std::string& name);
// A child filling `parent` between `top` (from the top edge) and `bottom` (from the bottom edge),
// with a background of `color` (none, and no hits, when its alpha is 0).
Engine::UI::Image* Area(Engine::SceneObject* parent, const std::string& name, float top, float bottom, glm::vec4 color);
// An image of the icon `svg`, `size` square, taking no hits.
Engine::UI::Image* Icon(Engine::SceneObject* parent, const std::string& name, const std::string& svg, float size);
// A one-line label of `size` in the toolkit's text colour, with no text yet, taking no hits.
Engine::UI::Label* Caption(Engine::SceneObject* parent, const std::string& name, float size,
                           Engine::UI::HAlign align = Engine::UI::HAlign::Left);
// A square icon button at `pos` (anchored at `anchor`, centred), its hit area a little larger
// than the icon, running `onClick`.
Engine::SceneObject* IconAt(Engine::SceneObject* parent, const std::string& name, const std::string& svg,
                            glm::vec2 anchor, glm::vec2 pos, float size, std::function<void()> onClick);
// IconAt with the icon widget's states on it.
UIIcon* IconWidget(Engine::SceneObject* parent, const std::string& name, const std::string& svg, glm::vec2 anchor,
                   glm::vec2 pos, float size, std::function<void()> onClick);
// A typing field over `parent` with its background (`bkg`), hidden until a control opens it.
Engine::UI::InputField* Typing(Engine::SceneObject* parent, Engine::UI::Image** bkg);
// Screens are built before the string table loads, with keys as their texts; this shows
// every label under `root` whose text is a key ("_...") in the interface language.
void LocaliseTree(Engine::SceneObject* root);
// `preferred` when it stands out from `bkg`, else the shell's light or dark text colour,
// whichever does: a theme's colour meant for its own backgrounds may sit on a fixed one.
glm::vec4 ReadableOn(const glm::vec4& bkg, const glm::vec4& preferred);

} // namespace ShellWidgets

} // namespace Quorvel::UI
