#pragma once
// The shape picker under a Shape2 layer's row: a row of shape buttons (pen, paint, disc,
// rectangle, triangle, regular polygon, quad, polygon, line, polyline) and, for the disc,
// rectangle, regular polygon and triangle, a row of their kinds. A press sets the shape type or
// kind in one undo step and re-shows the panels. UIOption is the radio option widget.
#include "ui/kit/UIpropEditor.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace Engine::UI {
class Button;
class Image;
class Label;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIOption : public Widget {
public:
    Engine::UI::Image* Fill = nullptr;
    Engine::UI::Label* Name = nullptr;

    void Activate(const std::string& name, std::function<void()> selectCB);
    void Select(bool flag);
    bool Selected() const;

private:
    std::function<void()> selectCB_;
};

class Shape2Editor : public UIpropEditor {
public:
    static constexpr const char* Template = "Prefab/UI/PropEditor/Shape2";
    static constexpr std::array<int, 10> ShapeIdxMap{8, 9, 0, 1, 4, 3, 7, 5, 2, 6};
    static constexpr std::array<int, 4> DiscTypeIdxMap{0, 1, 3, 2};
    static constexpr std::array<int, 4> RectTypeIdxMap{0, 1, 2, 3};
    static constexpr std::array<int, 2> RegularPolygonIdxMap{0, 1};
    static constexpr std::array<int, 2> TriangleIdxMap{0, 1};

    static void RegisterTemplate();

    std::vector<Engine::UI::Button*> ShapeIcons, SubTypeIcons;
    Engine::UI::Label* Label = nullptr;
    Engine::SceneObject* SubType = nullptr;

    float LayoutHeight() const override;
    float GetHeight() override;
    void Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) override;
    void OnClickShapeOption(int option);
    void OnClickDiscType(int option);
    void OnClicRectType(int option);
    void OnClickRegularPolygonType(int option);
    void OnClickTriangleType(int option);
    // The value of the shape type and of the shown kind row's parameter ("" without one).
    int ShapeType() const;
    std::string SubTypeKey() const;

private:
    void write(const char* key, int value);
    void buildSubTypes();
};

} // namespace Quorvel::UI
