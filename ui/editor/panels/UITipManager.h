#pragma once
// The tips overlay: in help mode (the tool bar's tips button) every tip that fits the editor's
// current screen; in tutorial mode one step of the first-use tutorial, each step at most once per
// installation and none after the user skipped the tutorial.
#include "ui/kit/GroupContainer.h"
#include "ui/editor/panels/TipInfo.h"

#include <optional>
#include <vector>

namespace Engine::UI {
class Button;
class Image;
struct PointerEventData;
} // namespace Engine::UI

namespace Quorvel::UI {

class UITipManager : public GroupContainer {
public:
    static constexpr const char* SkipKey = "SkipTutorial";
    static constexpr const char* StepKey = "Tutorial"; // followed by the step number
    static constexpr int StepCount = 11;

    Engine::UI::Image* DarkenBottom = nullptr;
    Engine::UI::Button* GetStarted = nullptr;
    Engine::UI::Button* SkipTutorialBtn = nullptr;

    // The overlay's tips, made (hidden) on first use; null without a scene.
    static UITipManager* Instance();
    static UITipManager* Existing();

    void Activate();
    void Deactivate();
    bool Shown() const;
    void ShowTutorial(int index);
    void SkipTutorial();
    void OnHideAll();
    // A tap on the darkened background: hides the tips as OnHideAll does; in a tutorial step a tap
    // on the control a tip points at then reaches that control.
    void OnBackgroundTap(Engine::UI::PointerEventData& e);
    // Opens the user guide's page; when none can open, closes the tips.
    void OnPlayGetStarted();
    std::vector<class UITip*> Tips() const;

    // The tip lists for the editor as it is now; a missing control gives no tip.
    std::vector<TipInfo> EditorTips() const;
    std::vector<TipInfo> CommonTips() const;
    std::vector<TipInfo> ExportTips() const;
    // The tips of tutorial step `index`; empty when the step's control is missing.
    std::vector<TipInfo> TutorialTips(int index) const;
    // The screen point of the editor control at `path` below the editor canvas, if it shows.
    static std::optional<glm::vec2> ControlAt(const std::string& path);

    void OnDestroy() override;

private:
    void showList(std::vector<TipInfo> tips);
    void showOverlay(bool tutorial);
};

} // namespace Quorvel::UI
