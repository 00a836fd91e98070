#pragma once
// The dialog the AI features open when their model files are missing: it names the set, its
// size, the folder the files belong in and each file. With the object store configured its start
// button downloads the set (progress behind the loading overlay, whose close button cancels) and
// installs the files that match their shipped digests, then runs the feature's continuation; a
// failure shows the dialog again with the reason. Without the store it says so, and the start
// button checks the folder for files copied in by hand.
#include <functional>
#include <string>
#include <vector>

namespace Quorvel::Account {
class AppAssetsDownload;
}

namespace Quorvel::UI {

class DownloadAppAssetsDialog {
public:
    // A model set: "_sam2", any other name the face set.
    struct ModelSet {
        std::string folder;             // the install folder inside the app-assets folder
        std::vector<std::string> files; // full paths, in the set's order
        std::string size;               // as shown
    };
    static ModelSet SetOf(const std::string& name);
    static std::vector<std::string> MissingFiles(const ModelSet& set);

    static void Open(const std::string& name, std::function<void()> finishedCB);
    // The texts the dialog shows for a set (localised).
    static std::string Title(const std::string& name);
    static std::string Content(const std::string& name);

    // Answers the vision folder's model-download call with this dialog.
    static void Install();

private:
    static Account::AppAssetsDownload& Downloader();
    static void Download(const std::string& name, std::function<void()> finishedCB);
    static void Show(const std::string& name, const std::string& text, std::function<void()> finishedCB);
};

} // namespace Quorvel::UI
