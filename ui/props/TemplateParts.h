#pragma once
// The small building blocks of the property panel's object templates (placed rectangles, images,
// icons, texts, icon buttons, typing fields), shared by every template the panel and its pop-ups
// build.
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/kit/ShellWidgets.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <string>

namespace Engine {
class SceneObject;
}
namespace Engine::UI {
class InputField;
class RectTransform;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIIcon;

namespace TemplateParts {

using Engine::SceneObject;
using Engine::UI::Image;
using Engine::UI::Label;
using Engine::UI::RectTransform;

using ShellWidgets::Img;
using ShellWidgets::Place;
inline constexpr float kText = 22, kSmall = 18, kIcon = 34;

SceneObject* Child(SceneObject* parent, const std::string& name);
Image* Icon(SceneObject* parent, const std::string& name, const std::string& svg, float size);
Label* Text(SceneObject* parent, const std::string& name, float size,
            Engine::UI::HAlign align = Engine::UI::HAlign::Left);
// A square icon button at `pos` (anchored at `anchor`, centred) running `onClick`.
SceneObject* IconButton(SceneObject* parent, const std::string& name, const std::string& svg, glm::vec2 anchor,
                        glm::vec2 pos, float size, std::function<void()> onClick);
UIIcon* IconWidget(SceneObject* parent, const std::string& name, const std::string& svg, glm::vec2 anchor,
                   glm::vec2 pos, float size, std::function<void()> onClick);
// A typing field over `parent` with its background, hidden until a control opens it.
Engine::UI::InputField* Typing(SceneObject* parent, Image** bkg);

} // namespace TemplateParts
} // namespace Quorvel::UI
