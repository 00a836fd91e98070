#pragma once
// The dialog the AI features open when their model files are missing. The models are not shipped
// and no download source is configured, so the dialog names the set, its size, the folder the
// files belong in and each file; its start button checks the folder and, once every file is
// there, runs the feature's continuation and closes. A check that still finds files missing says
// which and keeps the dialog open.
#include <functional>
#include <string>
#include <vector>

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
    static void Show(const std::string& name, const std::string& text, std::function<void()> finishedCB);
};

} // namespace Quorvel::UI
