#pragma once
// A settings row that opens a web page (http or https only) or runs one of the page's actions
// ("_delete_settings", "_delete_custom_fonts", "_manage_privacy", "_export_backup", "_import_backup",
// "_feedback");
// an empty address makes a row that only displays.
#include "ui/kit/Widget.h"

#include <string>
#include <vector>

namespace Engine::UI {
class Graphic;
class Image;
} // namespace Engine::UI

namespace Quorvel::UI {

class UISettingLink : public Widget {
public:
    Engine::UI::Image* Bkg = nullptr;
    std::vector<Engine::UI::Graphic*> Fronts;

    void Activate(const std::string& url);
    void OnClickLink();
    // Picks a backup archive and restores it behind the loading overlay.
    static void OnLoadBackupZip();
    // Restores the backup at `zip` (the picked file); the result is shown to the user.
    static void RestoreBackup(const std::string& zip);
    static void WriteBackup();
    const std::string& Url() const { return url_; }

private:
    std::string url_;
};

} // namespace Quorvel::UI
