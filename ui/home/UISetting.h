#pragma once
// The settings page of the home screen: switches and choices bound to the user settings, the
// backup export and import, the feedback page, links to the maker's pages, the app version and
// the newest known version.
#include "ui/home/MakerChannels.h"
#include "ui/kit/Widget.h"

#include <map>

#include <string>
#include <vector>

namespace Engine::UI {
class Button;
class Graphic;
class Image;
class Label;
} // namespace Engine::UI

namespace Quorvel::UI {

class UISettingBoolean;
class UISettingEnum;
class UISettingLink;

class UISetting : public Widget {
public:
    // Built hidden, full size over `parent` (the home canvas).
    static UISetting* Create(Engine::SceneObject* parent);

    std::vector<Engine::UI::Image*> Bkgs;
    std::vector<Engine::UI::Graphic*> Fronts;
    Engine::UI::Image* Header = nullptr;
    UISettingBoolean* LockDeviceRotation = nullptr;
    UISettingBoolean* ShowTouches = nullptr;
    UISettingEnum* ColorTheme = nullptr;
    UISettingEnum* UILayout = nullptr;
    UISettingEnum* UISize = nullptr;
    UISettingEnum* UIAutoSave = nullptr;
    UISettingLink* Feedback = nullptr;
    UISettingLink* ExportBackup = nullptr;
    UISettingLink* ImportBackup = nullptr;
    UISettingLink* DeleteSettings = nullptr;
    UISettingLink* DeleteCustomFonts = nullptr;
    UISettingLink* Privacy = nullptr;
    UISettingLink* Terms = nullptr;
    UISettingLink* OpenSourceLicense = nullptr;
    UISettingLink* Info = nullptr;
    UISettingLink* VersionInfo = nullptr;
    UISettingLink* NewestVersionInfo = nullptr;
    // The store flavour's rows: the system's privacy settings and the three information lists
    // (Coolapk builds but Windows), the web-site filing record (Chinese interface).
    UISettingLink* ManagePrivacy = nullptr;
    UISettingLink* InfoSys = nullptr;
    UISettingLink* InfoPerson = nullptr;
    UISettingLink* Info3rd = nullptr;
    UISettingLink* Beian = nullptr;
    // The maker's channels: exactly one group shows, WebCN for the Chinese interface.
    Engine::SceneObject* WebCN = nullptr;
    Engine::SceneObject* WebEN = nullptr;
    std::map<EChannel, Engine::UI::Button*> ChannelBtnsCN, ChannelBtnsEN;
    Engine::UI::Label* Version = nullptr;
    Engine::UI::Label* NewestVersion = nullptr;

    void Activate();
    void Deactivate();
    bool IsShown() const;
    void OnClickThemeOption(const std::string& option);
    void OnClickLayoutOption(const std::string& option);
    void OnClickAutoSaveOption(const std::string& option);
    void OnClickVersion();
    void OnYoutube();
    void OnTikTok();
    void OnKuaishou();
    void OnBilibili();
    // After the store was cleared: the running program and the rows take the defaults at once.
    void OnSettingsCleared();

private:
    bool themeChanged_ = false;
};

} // namespace Quorvel::UI
