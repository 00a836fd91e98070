#pragma once
// Small builders of the account screens: full-screen panels on the overlay canvas, headers that
// double as the back button, labels, buttons, fields and progress bars, all in the theme's colours.
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "ui/kit/ShellWidgets.h"

#include <functional>
#include <string>

namespace Quorvel::UI::AccountBuild {

using ShellWidgets::Place;
constexpr float kTitleSize = 24, kTextSize = 18, kSmallSize = 15;

// A full-screen opaque panel (it takes every hit behind it).
Engine::SceneObject* Panel(Engine::SceneObject& root);
// A header bar at the top with a back arrow and a title; tapping it runs `onTap`.
Engine::UI::Label* Header(Engine::SceneObject* parent, std::function<void()> onTap);
Engine::UI::Label* Text(Engine::SceneObject* parent, const std::string& name, float size, Engine::UI::HAlign align,
                        glm::vec2 pos, glm::vec2 sizeDelta, bool bold = false);
// A filled button with a label; `color` its background.
Engine::UI::Button* Btn(Engine::SceneObject* parent, const std::string& name, const std::string& text, glm::vec2 pos,
                        glm::vec2 size, glm::vec4 color, std::function<void()> onClick);
Engine::UI::InputField* Field(Engine::SceneObject* parent, const std::string& name, const std::string& placeholder,
                              glm::vec2 pos, glm::vec2 size);
// A centred box of the panel's content column.
Engine::SceneObject* Column(Engine::SceneObject* parent, const std::string& name, float top, float width, float height);

glm::vec4 Accent();
glm::vec4 Grey();

} // namespace Quorvel::UI::AccountBuild
