#pragma once
// The concrete node-strip box: a thumbnail of the layer's picture, its name, kind icon and status
// icons, the child-colour dots of a collapsed group and the add button of a tail item. It sizes
// itself from the node height and its depth, draws the look its state asks for and starts the
// strip's drag on a long press.
#include "ui/timeline/layers/UINode.h"

#include <string>

namespace Engine::UI {
class Label;
class RawImage;
class Button;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIPropNode : public UINode {
public:
    static constexpr const char* Prefab = "Timeline/NodeBox";
    static void RegisterTemplate();
    // The node height N the sizes derive from (the strip region's height).
    static float NodeHeight();
    // The strip's height before any layout is made.
    static constexpr float DefaultNodeHeight = 100.0f;

    Engine::SceneObject* Frame = nullptr;
    Engine::UI::Image* IconBkg = nullptr;
    Engine::UI::Label* Text = nullptr;
    Engine::UI::RawImage* Thumb = nullptr;
    Engine::UI::Image* ClipIcon = nullptr;
    Engine::UI::Image* TimeInterpIcon = nullptr;
    Engine::UI::Image* PrefetchIcon = nullptr;
    Engine::UI::Image* LayerIcon = nullptr;
    Engine::SceneObject* Subs = nullptr;
    Engine::UI::Button* AddBtn = nullptr;
    Engine::UI::Image* ExportIcon = nullptr;
    Engine::UI::Label* RootText = nullptr;
    float Unit = 80.0f;
    float Spacing = 20.0f;

    void Activate(const NodePtr& node) override;
    void OnExpand(bool flag) override;
    void RefreshSize() override;
    void SetPadding() override;
    void SetVisual(bool selected, glm::vec4 color) override;
    void RefreshState() override;
    float GetExpandWidth();
    void RefreshIconState();
    void RefreshName();
    void RefreshSubIcon();
    void RefreshThumb();
    // The thumbnail follows the layer's target when it is made after the box (a project
    // reopened in the same run makes its targets after the strip).
    void Update() override;
    void OnClickAddBtn();
    void OnLongPress() override;
    int Pad() const { return pad_; }
    float BoxHeight() const { return height_; }

private:
    void layoutItems();
    int pad_ = 0;
    float height_ = 100.0f;
};

} // namespace Quorvel::UI
