#pragma once
// The camera tracker's canvas tool: the masking path editor before a solve, the solving and
// failure overlays while the solve driver runs, and after a solve the solved points over the
// picture (the best share the filter slider keeps, coloured from the best to the worst error).
// A tap near a point, or a rubber band over points, selects them and opens a menu that makes a
// 2D text, a 3D text or a group at their mean 3D position, or copies a 3D transform placed there.
#include "engine/ui/EventHandlers.h"
#include "ui/tools/UIViewTool.h"

#include <memory>
#include <vector>

namespace Engine {
class Camera;
class Material;
class Mesh;
} // namespace Engine
namespace Engine::UI {
class Label;
class Slider;
} // namespace Engine::UI
namespace Quorvel::Data {
class DataCameraTracker;
class QVSfMPoint3D;
class SfmData;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class UIPathEditor;
class UIPopMenu;

class UICameraTracker : public UIViewTool {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    enum class EState { Solving = 0, Success = 1, Failed = 2 };
    static constexpr float kDefaultFilter = 0.6f;
    static constexpr glm::vec4 kSelectionColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};

    Engine::SceneObject* SolvingObj = nullptr;
    Engine::SceneObject* SolveFailedObj = nullptr;
    Engine::UI::Slider* FilterSlider = nullptr; // its parent is the slider's container
    float FilterPercentage = kDefaultFilter;
    UIPathEditor* PathEditor = nullptr; // the region's

    // Makes the overlays and the slider (once, by the view region).
    void Build();
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;

    void SetState(EState s);
    // The masking path editor: on before a solve with masking on, else off.
    void ResetPathEditor();
    void ClosePathEditor();
    // Empties the selection and the deletion marks.
    void Clear();
    void ClearDeleteIdxs() { tobeDeleteIdxs_.clear(); }
    const std::vector<int>& GetTobeDeletedPoints() const { return tobeDeleteIdxs_; }
    const std::vector<int>& Selection() const { return hittedIdxs_; }
    // The project's 3D camera at the solve's pose for the layer's current frame.
    void PoseCamera() const;
    // Records the point markers into the 3D pass of the root group.
    void DrawSfmData(const Data::SfmData& sfm, const Engine::Camera& camera);
    std::shared_ptr<Data::SfmData> SolveData() const;
    // The points the filter keeps.
    std::vector<std::shared_ptr<Data::QVSfMPoint3D>> FilteredPoints() const;
    // A 3D point on screen for the layer's current frame; false behind the camera.
    bool Project(const glm::vec3& world, glm::vec2& screen) const;
    UIPopMenu* Menu() const { return menu_; }
    bool SliderShown() const;
    int DrawnMarkers() const { return drawnMarkers_; }

    // The mean 3D position of the selection (the menu's anchor).
    glm::vec3 Anchor() const { return anchor_; }
    void CreateNode(const char* key);
    void CopyTransform();

    void OnPointerDown(Engine::UI::PointerEventData& e);
    void OnPointerUp(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

    // The solve driver's and the 3D pass's calls into the region's tool.
    static void InstallHooks();
    // The region's tool while it is on, else none (its panel switches the masking editor).
    static UICameraTracker* ShownInRegion();

private:
    Data::DataCameraTracker* tracker() const;
    void showSlider();
    void redrawLayer() const;
    void selectInBox(glm::vec2 a, glm::vec2 b, bool filteredOnly);
    void openMenu();
    bool marked(int index) const;

    std::vector<int> hittedIdxs_, tobeDeleteIdxs_;
    glm::vec2 startDragPos_{0.0f};
    bool dragged_ = false;
    glm::vec3 anchor_{0.0f};
    UIPopMenu* menu_ = nullptr;
    std::shared_ptr<Engine::Material> material_;
    int drawnMarkers_ = 0;
};

} // namespace Quorvel::UI
