#pragma once
// What the editors of the parameter editor panel build alike over the shell's builders: text
// buttons in a row with their chosen look, coloured labels and the key drag's toast.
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

    // A text button of `width` at `x` from the left edge of a row (vertically centred).
    static Engine::UI::Button* TextButton(Engine::SceneObject* row, const std::string& name, const std::string& text,
                                          float x, float width, std::function<void()> onClick);
    // A one-line label of `text` in `color`.
    static Engine::UI::Label* Text(Engine::SceneObject* parent, const std::string& name, const std::string& text,
                                   float size, glm::vec4 color);
    // The colour a chosen button shows, and a plain one.
    static void SetChosen(Engine::UI::Button* button, bool chosen);
    // The toast of a key drag at a screen point ("X:" time code, "Y:" value; phones and tablets
    // only), and its end.
    static void KeyToast(glm::vec2 at, const Data::PKeyFrame& key);
    static void HideToast();
};

} // namespace Quorvel::UI
