#pragma once
// The base of the on-canvas tools: a tool lies over its view region's viewport, is switched on
// for the layer, prop and property row whose row is expanded, re-reads what it shows on every
// refresh and is switched off again. Activate must be idempotent: a row's selection switches its
// tool on twice in a row. Tools that take pointer input on their own surface turn it on with
// EnableSurface; drags with another button than the primary one go on to the view's pan.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"

#include <memory>

namespace Quorvel::Data {
class NData;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class UIPropItem;
class UIViewContainer;

class UIViewTool : public Widget {
public:
    using NodePtr = std::shared_ptr<Logic::Node>;
    using PropPtr = std::shared_ptr<Data::NData>;

    virtual void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop);
    virtual void Refresh() {}
    virtual void Deactivate() {}

    bool IsOn() const;
    const NodePtr& Node() const { return node_; }
    const PropPtr& Data() const { return data_; }
    UIPropItem* Row() const { return prop_; }
    // The view region the tool belongs to.
    UIViewContainer* Region = nullptr;
    // True when `e` is not the primary button: the event went to the view's pan instead (phase
    // 0 drag begin, 1 drag step, 2 drag end). Also for the tool's handles.
    bool PassToPan(Engine::UI::PointerEventData& e, int phase);

protected:
    // A transparent hit area over the whole tool, so clicks and drags on the preview reach it.
    void EnableSurface(bool flag);
    void Show(bool flag);
    // The editor's parameter and structure hooks: redraw the layer, re-show the panels.
    static void ResetPanels();
    static bool InMINI();

    NodePtr node_;
    UIPropItem* prop_ = nullptr;
    PropPtr data_;
};

} // namespace Quorvel::UI
