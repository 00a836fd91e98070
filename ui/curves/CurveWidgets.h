#pragma once
// Small builders shared by the editors of the parameter editor panel: placed rectangles, text
// buttons in a row and labels, styled through the theme.
#include <functional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace Engine {
class SceneObject;
}
namespace Engine::UI {
class Button;
class Image;
class Label;
class RectTransform;
} // namespace Engine::UI

namespace Quorvel::Data {
class PKeyFrame;
}

namespace Quorvel::UI {

class CurveWidgets {
public:
    static constexpr float RowHeight = 56.0f, ButtonText = 20.0f;

    // A child rectangle filling `parent` between `top` (from the top edge) and `bottom` (from the
    // bottom edge), with a background of `color` (no background when alpha is 0).
    static Engine::UI::Image* Area(Engine::SceneObject* parent, const std::string& name, float top, float bottom,
                                   glm::vec4 color);
    // A text button of `width` at `x` from the left edge of a row (vertically centred).
    static Engine::UI::Button* TextButton(Engine::SceneObject* row, const std::string& name, const std::string& text,
                                          float x, float width, std::function<void()> onClick);
    static Engine::UI::Label* Text(Engine::SceneObject* parent, const std::string& name, const std::string& text,
                                   float size, glm::vec4 color);
    // The colour a chosen button shows, and a plain one.
    static void SetChosen(Engine::UI::Button* button, bool chosen);
    // The toast of a key drag at a screen point ("X:" time code, "Y:" value; phones and tablets
    // only), and its end.
    static void KeyToast(glm::vec2 at, const Data::PKeyFrame& key);
    static void HideToast();
    // The top of the hierarchy above `o` (where pop-up menus open).
    static Engine::SceneObject* PopupParent(Engine::SceneObject* o);
};

} // namespace Quorvel::UI
