#pragma once
// The property panel: the props of one layer as the prop list, or the missing-media panel when
// the layer's file is gone. It is the one fan-out point through which the time bar, the clip
// editor, playback and the edit operations reach every parameter row at once (current-time
// and playback markers, key-strip scroll, value texts, key markers, the undo flash).
#include "engine/ui/Label.h"
#include "ui/kit/Widget.h"

#include <memory>
#include <vector>

namespace Quorvel {
class Context;
}
namespace Quorvel::Logic {
class Node;
}
namespace Quorvel::Data {
class NData;
class BaseParam;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class UIPropList;
class UIParamItem;

// Shown instead of the prop list when a layer's media file is missing or cannot be read.
class UIAssetBroken : public Widget {
public:
    Engine::UI::Label* Text = nullptr;

    void Activate(const std::string& path);
    void Deactivate();
    void OnReplace();
};

// A widget class of the panel's template without fields or behaviour.
class UIPropAnim : public Widget {};

class UIPropContainer : public Widget {
public:
    using NodePtr = std::shared_ptr<Logic::Node>;

    UIPropList* PropList = nullptr;
    UIAssetBroken* AssetBroken = nullptr;

    static UIPropContainer* Instance();
    // The panel from its template under `parent`, stretched over it.
    static UIPropContainer* Create(Engine::SceneObject* parent);
    // The editor canvas's "Prop" region holding the panel.
    static Engine::SceneObject* CreateRegion(Engine::SceneObject* parent);
    // The time bar's normalised scroll position, which every key strip follows.
    static glm::vec2 TimeBarScroll();

    // Shows `node`'s props. Shown again after an edit that kept every row's shape, the rows
    // refresh in place; otherwise the list is built again.
    void Activate(NodePtr node, std::shared_ptr<Data::NData> contextProp, bool sub);
    // The editor's refresh after an edit: the context's layer, or the clip editor's selected clip
    // (as a sub layer, the preview target kept), with the context's prop.
    void ActivateFor(const Context& context);
    void UpdateIndicatorPos(bool trick);
    void ShowPlayIndicatorPos(bool active, float p);
    void RefreshText();
    void SyncScrollWithTimebar();
    void HighlightParams(const std::vector<std::shared_ptr<Data::BaseParam>>& paramList);
    void RefreshParamItemData();
    void ResetKeyFrames();
    void RefreshKeyFrames();
    void SortKeyFrames();
    // Deletes the selected keys of the expanded rows (one undo step per row); false when none was selected.
    bool DeleteSelectedKeys();

    const NodePtr& Node() const { return node_; }
    // Every parameter row of every expanded prop row, in order.
    std::vector<UIParamItem*> ExpandedRows() const;

    void OnCreated() override;
    void OnDestroy() override;

private:
    NodePtr node_;
};

} // namespace Quorvel::UI
