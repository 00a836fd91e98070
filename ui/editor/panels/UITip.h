#pragma once
// One tip of the tips overlay: a coloured box with the text and an arrow to the control it
// explains; a tip with a tutorial clip plays it in a box centred on the screen once chosen.
#include "engine/ui/UiRect.h"
#include "ui/kit/GroupItem.h"
#include "ui/editor/panels/TipInfo.h"

namespace Engine::UI {
class Image;
class Label;
class RawImage;
} // namespace Engine::UI

namespace Quorvel::UI {

class UITipManager;
class UITutorialVideo;

class UITip : public GroupItem {
public:
    static constexpr const char* Template = "Prefab/UI/Tip";
    static constexpr float BoxHeight = 60.0f, VideoWidth = 480.0f;
    // The text's distance from each side of its box: clear of the box's coloured frame.
    static constexpr float TextInset = 10.0f;

    Engine::UI::Image* Arrow = nullptr;
    Engine::UI::Image* Box = nullptr;
    Engine::UI::Label* Info = nullptr;
    Engine::SceneObject* VideoBox = nullptr;
    UITutorialVideo* VideoPlayer = nullptr;
    Engine::UI::RawImage* VideoCanvas = nullptr;
    Engine::SceneObject* PlayBtn = nullptr;
    class UIFrame* Frame = nullptr;
    class UIFrame* VideoBoxFrame = nullptr;
    glm::vec4 ColorInfo{0.10f, 0.11f, 0.13f, 0.94f};
    glm::vec4 ColorVideo{0.16f, 0.18f, 0.26f, 0.96f};
    Engine::SceneObject* VideoPaused = nullptr;
    Engine::SceneObject* TapCursor = nullptr;

    static void Build(Engine::SceneObject& root);

    void Activate(UITipManager* manager, const TipInfo& tip);
    const TipInfo& Tip() const { return tip_; }
    void Select(bool flag) override;
    void ClickVideo();
    void OnClickBox();
    void Hide();
    void Destroy();
    // The box's rectangle on the screen.
    Engine::UI::UiRect BoxBounds() const;
    // Lengthens the arrow by `by` canvas units, moving the box further from its control (a box
    // on the control stays where it is).
    void Lengthen(float by);
    void OnRelease() override { Destroy(); }
    // Follows the control as it moves.
    void LateUpdate() override;

private:
    void place();

    UITipManager* manager_ = nullptr;
    TipInfo tip_;
};

} // namespace Quorvel::UI
