#pragma once
// One point group of the face-reshape panel (the outline, eyes, nose, mouth or brows): its
// handles on the schematic face, solid lines between their places and dashed lines between their
// rest places, and the brush-size slider of the selected point.
#include "engine/scene/Handle.h"
#include "ui/kit/Widget.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quorvel::Data {
class NData;
}

namespace Quorvel::UI {

class FaceDIYEditor;
class FaceDIYHandler;
class MRSlider;

class FaceDIYContour : public Widget {
public:
    std::string Path; // the prop's point list
    std::vector<FaceDIYHandler*> Handlers;
    MRSlider* RadiusSlider = nullptr;
    FaceDIYEditor* Editor = nullptr;
    Engine::UI::RectTransform* LandMarkRect = nullptr;
    Engine::SceneObject* LineContainer = nullptr;

    // The pairs of handles joined by lines, by list.
    static const std::vector<std::pair<int, int>>& Pairs(const std::string& path);

    void Activate(const std::shared_ptr<Data::NData>& data);
    void Deactivate();
    void Refresh();
    void DestroyLines();
    void DeselectAll();
    const std::shared_ptr<Data::NData>& Data() const { return data_; }
    // A point of the face rectangle (units of its width and height) on the screen, and back.
    glm::vec2 ToScreen(glm::vec2 units) const;
    glm::vec2 ToUnits(glm::vec2 screen) const;

private:
    void drawLines();

    std::shared_ptr<Data::NData> data_;
    std::vector<Engine::Handle<Engine::SceneObject>> solid_, dashed_;
};

} // namespace Quorvel::UI
