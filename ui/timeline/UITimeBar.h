#pragma once
// The time bar under the viewport: it shows the selected node on the shared time axis through
// the scrub line, the ruler and the cache strip, places the play head from a pointer or a time,
// zooms (wheel, pinch, slider) keeping the play head in place, pans (right-button drag), steps
// frames and key times, and scrolls by itself while a drag nears a panel's edge.
#include "engine/scene/Handle.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "ui/kit/Widget.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Engine::UI {
class Image;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class UITimeLine;
class UITimeScale;
class UIPreviewStatus;

class UITimeBar : public Widget, public Engine::UI::IScrollHandler {
public:
    using NodePtr = std::shared_ptr<Logic::Node>;
    static constexpr float Height = 100.0f;

    UITimeLine* TimeLine = nullptr;
    UIPreviewStatus* Status = nullptr;
    UITimeScale* TimeScale = nullptr;
    Engine::UI::Image* PlayIndicator = nullptr;
    Engine::UI::Image* Bkg = nullptr;
    Engine::SceneObject* Up = nullptr;
    Engine::SceneObject* Left = nullptr;
    Engine::UI::Image* ExpandIcon = nullptr;
    Engine::UI::Image* ExpandBkg = nullptr;
    Engine::UI::Image* ExpandFrame = nullptr;
    float UpperHeight = 60.0f;
    float CurZoom = 0.0f;

    // The editor root's time bar (null without an editor or while its regions are rebuilt).
    static UITimeBar* Instance();
    static UITimeBar* Create(Engine::SceneObject* parent);

    // Other panels that follow the time bar's scroll (the clip editor).
    std::function<void()> OnScrolled;

    const NodePtr& Node() const { return node_; }
    void Activate(const NodePtr& node);
    void ResetTimeLine(const NodePtr& node);
    void SyncScroll();
    void ShowPlayIndicator(bool active, float p);
    // Screen-space rect of the panel whose drag is running (edge auto-scroll), none to stop.
    void EnableCheckMove(std::optional<Engine::UI::UiRect> rect);
    void OnClickTimeLine(glm::vec2 pos);
    void SetIndicatorPos(glm::vec2 pos, bool seekImmediately, bool dragging, bool centerOn);
    void SetIndicatorPos(float p, bool centerOn);
    void CenterOn(float p);
    void Move(glm::vec2 delta);
    void ZoomKeepPos(float deltaZoom, bool scroll = true);
    void OnZoom(float p);
    void RefreshExpand();
    void OnExpand();
    bool Expanded() const { return expanded_; }
    void JumpToPrevFrame();
    void JumpToNextFrame();
    void JumpToPrevKeyFrame();
    void JumpToNextKeyFrame();
    void JumpTo(float wtime);
    // Home and End: the start and the end of the part the bar shows.
    void JumpToStart();
    void JumpToEnd();
    // The shown duration of the bar's node (world seconds).
    float ShownDuration() const;

    void OnScroll(Engine::UI::PointerEventData& e) override;
    void LateUpdate() override;
    void Update() override;
    void OnDestroy() override;

private:
    void jumpKey(bool next);
    void layoutBands();
    bool expanded_ = false;
    void pinch();
    NodePtr node_;
    std::optional<Engine::UI::UiRect> checkMoveRect_;
    float pinchStartDistance_ = 0.0f;
    float pinchStartZoom_ = 1.0f;
    float lastViewWidth_ = 0.0f;
    Engine::Handle<Engine::UI::EventSystem> events_;
    std::vector<int> shortcuts_;
};

} // namespace Quorvel::UI
