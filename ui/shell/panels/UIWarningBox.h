#pragma once
// An information or warning row among a list's rows: an icon (green for information, yellow for
// a warning) and a text. The row never highlights.
#include "engine/scene/Component.h"

#include <string>

namespace Engine::UI {
class Image;
class Label;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIWarningBox : public Engine::Behaviour {
public:
    static constexpr const char* Template = "Prefab/UI/WarningBox";
    static constexpr float DefaultHeight = 80.0f;
    enum class Type { Info = 0, Warning = 1 };

    Engine::UI::Label* Info = nullptr;
    Engine::UI::Image* Icon = nullptr;

    // A hidden row `width` wide under `parent`.
    static UIWarningBox* Create(Engine::SceneObject* parent, float width);

    // Shows `info`; the row is 80 high, or fits the text when `defaultHeight` is negative.
    void Activate(const std::string& info, float defaultHeight, Type type);
    // The same, except that a non-negative `defaultHeight` is the row's height.
    void Activate2(const std::string& info, float defaultHeight, Type type);
    void Deactivate();

    float GetHeight() const { return DefaultHeight; }
    void Highlight(bool) {}

private:
    void show(const std::string& info, float height, Type type);
};

} // namespace Quorvel::UI
