#pragma once
// The home screen (App.UIHome): the canvas shown at start and whenever the editor closes. A row
// of mode buttons (MINI, PRO, Help, Tutorial), the new-project button, the load menu (project
// archive, template from a video), the settings and feedback buttons, and below them the
// project library or the help browser. On the first run a chooser asks for MINI or PRO.
#include "core/PlayerConfig.h"
#include "ui/kit/Widget.h"

#include <functional>
#include <string>

namespace Engine::UI {
class Button;
class CanvasScaler;
class Image;
class Label;
} // namespace Engine::UI

namespace Quorvel::UI {

class UICampaign;
class UIExplorer;
class UIProjectManager;
class UISetting;

class UICanvasHome : public Widget {
public:
    static UICanvasHome* Instance();
    // Builds the canvas (shown: the program starts on it) with its library and settings page.
    static UICanvasHome* Create();

    Engine::UI::CanvasScaler* Scaler = nullptr;
    Engine::SceneObject* Frame = nullptr;
    Engine::SceneObject* NewProj = nullptr;
    Engine::UI::Image* NewBkg = nullptr;
    Engine::UI::Image* NewIcon = nullptr;
    Engine::UI::Label* NewText = nullptr;
    Engine::UI::Button* NewBtn = nullptr;
    Engine::UI::Button* ImportBtn = nullptr;
    Engine::UI::Image* LoadBkg = nullptr;
    Engine::SceneObject* BtnBottom = nullptr;
    Engine::SceneObject* ManagerRect = nullptr;
    Engine::UI::Image* TopBkg = nullptr;
    Engine::SceneObject* MINIBtn = nullptr;
    Engine::SceneObject* ProBtn = nullptr;
    Engine::SceneObject* HelpBtn = nullptr;
    Engine::SceneObject* TutBtn = nullptr;
    Engine::UI::Label* MINIText = nullptr;
    Engine::UI::Label* ProText = nullptr;
    Engine::UI::Label* HelpText = nullptr;
    Engine::UI::Label* TutText = nullptr;
    Engine::SceneObject* MINIBkg = nullptr;
    Engine::SceneObject* ProBkg = nullptr;
    Engine::SceneObject* HelpBkg = nullptr;
    Engine::SceneObject* TutBkg = nullptr;
    Engine::SceneObject* NewTut = nullptr;
    Engine::SceneObject* ChooseBkg = nullptr;
    Engine::SceneObject* ChooseMINI = nullptr;
    Engine::SceneObject* ChoosePro = nullptr;
    Engine::SceneObject* Cover = nullptr;
    Engine::SceneObject* NewVersion = nullptr;
    // The campaign banner between the buttons and the library; the library gives it room only
    // while the remote settings turn it on.
    UICampaign* Campaign = nullptr;
    UIProjectManager* ProjectManager = nullptr;
    UISetting* Setting = nullptr;

    // The screen's own top-level opener of the feedback page, filled by the feedback page when it
    // exists (the home button and the settings page's "Feedback" row call it).
    static std::function<void()>& FeedbackOpener();
    // The second layer's feedback view, behind the beta-feedback button (shown once it is filled).
    static std::function<void()>& BetaFeedbackOpener();
    // The sharing screens' picker of a shared project's QR picture (the load menu's first entry,
    // while project sharing is offered) and the tutorial catalogue (the Tutorial mode's area).
    static std::function<void()>& QRCodeLoader();
    static std::function<void()>& TutorialOpener();
    // The overlay's release-notes check, run ten frames after the mode area is shown.
    static std::function<void()>& ReleaseNotesCheck();

    bool IsShown() const;
    // Shown and laid out (its start cover gone).
    bool Ready() const;
    void Activate();
    void Deactivate();
    void ResetLayout(std::function<void()> cb);
    void RefreshBtn();
    void OnClickModeBtn(int mode);
    void OnChoose(int mode);
    void OnNewProject();
    void OnClickLoad();
    void OnLoadZip();
    void OnImportProjCode();
    void OnSetting();
    void OnFeedback();
    void OnClickBetaFeedback();
    void OnClickLogo();
    void OnClickTut(const std::string& path);
    // The library's open handler: loads the picked project in the editor (or MINI mode).
    void OpenProject(const std::string& path);
    // Adds a project archive as a new project and shows it in the library.
    void ImportArchive(const std::string& zip);
    void ShowNewVersion(bool shown);
    // A file dropped on the window while the home screen shows: an archive or a project folder
    // (or its ".qv") is added to the library, a media file starts a new project holding it.
    // False when the screen is not shown or the file is none of these.
    bool OnDrop(const std::string& path);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The banner and the library below the buttons, for the banner's visibility now.
    void placeManager();
    void _Activate();
    void showChooser(bool on);
    void destroyHelp();
    // Runs `action` once the storage permission purpose was explained.
    void withPermission(std::function<void()> action);

    UIExplorer* helpExplorer_ = nullptr;
    bool started_ = false;
    bool campaignShown_ = false;
    float buttonsBottom_ = 0.0f; // from the top of the frame
};

} // namespace Quorvel::UI
