#pragma once
// The graph editor of one animated parameter: time across (following the time bar's scroll and
// zoom), value up with an automatic range, one curve per channel, a handle per key and tangent
// handles on Bezier keys. Taps select keys or segments; the handle, segment and curve menus
// change key kinds and interpolations; drags move keys and tangents. Each change is one undo step.
#include "core/Easing.h"
#include "engine/ui/EventHandlers.h"
#include "ui/curves/UICurveEditorBase.h"

#include "engine/ui/UiRect.h"
#include "ui/props/ParamEdit.h"

#include <array>
#include <optional>
#include <memory>
#include <vector>

namespace Engine::UI {
class Button;
class Image;
class Label;
} // namespace Engine::UI

namespace Quorvel::UI {

class UICurveCP;
class UICurveHandler;
class UICurveSeg;

class UICurveEditor : public UICurveEditorBase, public Engine::UI::IScrollHandler {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    Engine::UI::RectTransform* Viewport = nullptr;
    Engine::UI::RectTransform* Content = nullptr;
    Engine::SceneObject* LineRoot = nullptr; // the graph's screen-space lines
    Engine::UI::Image* Indicator = nullptr;
    Engine::UI::Image* PlayIndicator = nullptr;
    Engine::SceneObject* HandlerMenu = nullptr;
    Engine::SceneObject* SegMenu = nullptr;
    Engine::SceneObject* CurveMenu = nullptr;
    Engine::UI::Image* GridBkg = nullptr;
    std::array<Engine::UI::Label*, 3> ParamTexts{};
    std::array<Engine::UI::Image*, 3> ParamFrames{};
    Engine::UI::Button* MenuIcon = nullptr;
    std::vector<Engine::UI::Button*> MenuOps; // the six ease kinds of the segment menu
    std::array<bool, 3> ParamHide{};
    std::vector<std::vector<std::unique_ptr<UICurveSeg>>> CurveSegs;
    std::vector<std::unique_ptr<std::vector<UICurveHandler*>>> CurveHandlers;
    float Zoom = 0, Offset = 0;
    // What the grid material is given ("_width", "_height", "_ratio").
    float GridWidth = 0, GridHeight = 0, GridRatio = 0;

    // Builds the editor (hidden) under `parent`.
    static UICurveEditor* Create(Engine::SceneObject* parent);

    int CurveCount() const;
    int SegCount() const;
    bool IsSyncParam() const;
    float Min() const { return min_; }
    float Max() const { return max_; }

    void RefreshView() override;
    void Deactivate() override;
    void Activate(const ParamPtr& param, UIParamEditor* owner) override;
    void RefreshCurve() override;
    void ResetCurve() override;
    void RefreshKeyFrames() override;
    void SortKeyFrames() override;
    void ResetKeyFrames() override;
    void SyncScroll() override;
    void UpdateIndicatorPos(float p) override;
    void ShowPlayIndicatorPos(bool active, float p) override;
    void ClampControlPoints() override;

    glm::vec2 DataToScreen(glm::vec2 data) const;
    glm::vec2 ScreenToData(glm::vec2 screen) const;
    float Pad() const;
    void RefreshBound(float& min, float& max, bool considerCP);
    void OnZoom(float delta);
    void OnMove(glm::vec2 delta);
    void ResetZoom();
    void OnClickCurveMenu(int type);
    // Over the graph: the wheel zooms the values, a drag on the background pans them.
    void OnScroll(Engine::UI::PointerEventData& e) override;
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);
    void RefreshCurveMenu();

    // Selection and edits.
    void Select(UICurveHandler* handler);
    std::vector<UICurveHandler*> GetSelectedHandlers() const;
    std::vector<UICurveHandler*> GetSelectedKeyFrames() const;
    std::vector<UICurveSeg*> GetSelectedSegs() const;
    std::vector<UICurveHandler*> GetSynedHandlers(UICurveHandler* handler) const;
    void MakeAutoBezier();
    void MakeBezier();
    void MakeLinear();
    void MakeHold();
    void MakeInterpolation(int interp);
    void ApplyInterpolation(EInterpolation kind, EEasing ease);
    void OnClickMainMenu();

protected:
    void afterCurvePasted() override;
    void afterPairPasted() override;
    void afterCurvesPasted() override;

public:
    void BeginMoveHandler(int pointerId, UICurveHandler* handler, glm::vec2 pos);
    void EndMoveHandler(UICurveHandler* handler);
    void BeginMoveCP(int pointerId, UICurveCP* cp, glm::vec2 pos);
    void EndMoveCP(UICurveCP* cp);
    void CheckShowMenu();
    // The pointer of the running drag (handles report it as it moves).
    void SetDragPointer(glm::vec2 pos) { pointer_ = pos; }
    bool Live() const { return live_; }

    void OnPointerClick(Engine::UI::PointerEventData& e);
    void Update() override;
    void LateUpdate() override;

private:
    void destroyCurve();
    void build();
    void placeIndicators();
    void stepDrag();
    bool updateData(UICurveHandler* handler, glm::vec2 pos);
    bool updateCP();
    int snap(Data::AnimParam& param, Data::PKeyFrame& key, float y, float& snapped);
    bool checkMove(glm::vec2 pos);
    void keyKindEdit(const std::function<void()>& change);
    void afterKeyKinds();
    UICurveHandler* prevOf(UICurveHandler* h) const;
    std::vector<std::vector<std::shared_ptr<Data::PKeyFrame>>> channelKeys() const;
    void visibleBand(float& lo, float& hi) const;

    // The content rectangle and margin, fixed while one redraw maps thousands of points.
    struct Mapping {
        Engine::UI::UiRect content;
        float pad = 0;
    };
    Mapping mapping() const;
    std::optional<Mapping> frozen_;

    float min_ = 0, max_ = 1;
    int lastSelectedHandlerCount_ = -1, lastSelectedSegCount_ = -1;
    bool inDragHandler_ = false, inDragCP_ = false, live_ = false, panning_ = false;
    int pointerId_ = 0;
    int buildIn_ = -1; // frames until the delayed build
    UICurveHandler* curHandler_ = nullptr;
    UICurveCP* curCP_ = nullptr;
    std::vector<UICurveHandler*> selectedHandlers_, synedHandlers_;
    glm::vec2 pointer_{0.0f};
    float panStart_ = 0;                        // the value offset when a pan began
    float indicatorP_ = 0, playIndicatorP_ = 0; // the play-head lines' layer fractions
    ParamEdit edit_;
};

} // namespace Quorvel::UI
