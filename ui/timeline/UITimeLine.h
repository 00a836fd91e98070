#pragma once
// The scrub line of the time bar: the strip whose content width and scroll position every time
// panel follows. It shows the play-head line, one read-only clip row per child of the bar's node
// (the node itself when it has none), the bookmark markers with their hover test, and places the
// play head on a tap; a left-button drag scrubs with seeking and audio.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/GroupContainer.h"

#include <memory>
#include <vector>

namespace Engine::UI {
class Image;
class Label;
class Scrollbar;
} // namespace Engine::UI
namespace Quorvel::Data {
class BookMark;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class TimeScroll;
class UITimeBar;
class UITimeParam;

class UIBookMark : public Widget {
public:
    std::shared_ptr<Data::BookMark> BookMark;
    Engine::UI::Image* Image = nullptr;
    void Activate(const std::shared_ptr<Data::BookMark>& bk);
};

class UITimeLine : public GroupContainer,
                   public Engine::UI::IBeginDragHandler,
                   public Engine::UI::IDragHandler,
                   public Engine::UI::IEndDragHandler,
                   public Engine::UI::IScrollHandler {
public:
    using NodePtr = std::shared_ptr<Logic::Node>;

    TimeScroll* Scroll = nullptr;
    Engine::UI::Image* Indicator = nullptr;
    UITimeParam* Time = nullptr;
    Engine::SceneObject* BookMarkContainer = nullptr;
    Engine::UI::Image* MappedArea = nullptr;
    Engine::UI::Scrollbar* ScrollBar = nullptr;
    UITimeBar* Bar = nullptr;
    bool Dragging = false;

    static UITimeLine* Create(Engine::SceneObject* parent, UITimeBar* bar);

    void Activate(const NodePtr& node);
    void UpdateIndicatorPos(float p, bool considerTrim);
    void RefreshKeyFrames();
    void ResetKeyFrames();
    void RefreshSub();
    void UpdateInfo(float p = -1.0f);
    // The local time of `node` under the play head, which the time field shows: while playing,
    // the frame playback is showing (the node's own time stays where playback started until it
    // stops); otherwise the node's time.
    static float PlayHeadTime(const Logic::Node& node);
    void _OnValueChanged();
    // The node's share of the whole project (preview mode "_all_nodes").
    void RefreshMappedArea();
    // The scroll bar shows the visible part of the content.
    void RefreshScrollBar();
    void OnTimeScrollBarChanged(float value);

    void ResetBookMarks();
    void RefreshBookMarks();
    // The hovered bookmark's node fraction, or -1; `hovered` gets the bookmark.
    float CheckBookMarkHover(float p, std::shared_ptr<Data::BookMark>* hovered = nullptr);
    const std::vector<UIBookMark*>& BookMarks() const { return bookmarks_; }

    void OnPointerClick(Engine::UI::PointerEventData& e) override;
    void OnBeginDrag(Engine::UI::PointerEventData& e) override;
    void OnDrag(Engine::UI::PointerEventData& e) override;
    void OnEndDrag(Engine::UI::PointerEventData& e) override;
    void OnScroll(Engine::UI::PointerEventData& e) override;

private:
    float bookmarkX(const Data::BookMark& bk) const;
    NodePtr markedNode() const;
    NodePtr node_;
    std::vector<UIBookMark*> bookmarks_;
    std::vector<UIBookMark*> pool_;
    bool rightDrag_ = false;
    bool syncingBar_ = false;
};

} // namespace Quorvel::UI
