#pragma once
// The information or warning row that lists place among their rows (the property panel's prop
// rows, the explorer's pages): an icon, green for information and yellow for a warning, and a
// wrapped text. The row never highlights. Pooled under "Prefab/UI/WarningBox".
#include "ui/props/UIParamItem.h"

#include <string>

namespace Engine::UI {
class Image;
class Label;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIWarningBox : public UIParamItem {
public:
    static constexpr const char* Template = "Prefab/UI/WarningBox";
    static constexpr float DefaultHeight = 80.0f;
    enum class Type { Info = 0, Warning = 1 };

    Engine::UI::Label* Info = nullptr;
    Engine::UI::Image* Icon = nullptr;

    // The row's parts under `root` (the template's build); hidden until activated.
    static UIWarningBox* Build(Engine::SceneObject& root);
    // A hidden row under `parent`: as wide as it, or `width` wide from its top-left corner.
    static UIWarningBox* Create(Engine::SceneObject* parent, float width = 0.0f);
    // The information row (type 0) or warning row (1) of a prop's GetWarningInfo pair.
    static Type FromInfoType(int type) { return type == 1 ? Type::Warning : Type::Info; }

    using UIParamItem::Activate;
    // Shows `info`; the row is 80 high, or fits the text when `defaultHeight` is negative.
    void Activate(const std::string& info, float defaultHeight, Type type);
    // The same, except that a non-negative `defaultHeight` is the row's height.
    void Activate2(const std::string& info, float defaultHeight, Type type);
    void Deactivate();
    Type GetType() const { return type_; }

    // The height the row was given, so lists lay the fitted rows out without overlap.
    float GetHeight() override { return height_; }
    void Highlight(bool, bool, float, float, EHighlight) override {}

private:
    void show(const std::string& info, float height, Type type);

    float height_ = DefaultHeight;
    Type type_ = Type::Info;
};

} // namespace Quorvel::UI
