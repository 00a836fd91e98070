#pragma once
// The desktop's file chooser, where the phone opens its gallery or a file picker: folders and
// the files of the kinds asked for, a path line with an "up" button, and Open / Cancel. Asked
// for a folder, it lists folders only and Open ("Choose folder") hands back the one shown. The
// folder last opened is remembered in the settings store. A path typed on the path line opens
// its folder or file; Enter opens the selection and Backspace goes up, as desktop choosers do.
#include "engine/scene/Component.h"
#include "media/QVUI.h"

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Engine::UI {
class InputField;
class Label;
class ScrollRect;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIFileChooser : public Engine::Behaviour {
public:
    static constexpr const char* LastFolderKey = "FileChooserFolder";
    static constexpr float RowHeight = 56.0f;

    using Done = std::function<void(std::vector<std::string>)>;

    // Opens over `parent` (a full-size modal layer drawn above every canvas); `done` gets the
    // picked paths, none when cancelled.
    static UIFileChooser* Open(Engine::SceneObject* parent, const Native::QVUI::PickRequest& request, Done done);
    // Asks for a folder, starting at `start` (the last folder opened when it is not one).
    static UIFileChooser* OpenFolder(Engine::SceneObject* parent, const std::string& title, const std::string& start,
                                     Done done);
    // The chooser as the desktop's picker: opens over the editor canvas, or while the editor is
    // hidden over what Host gives (the screen shown instead; null when none).
    static void InstallAsPicker();
    static std::function<Engine::SceneObject*()>& Host();

    void Navigate(const std::filesystem::path& folder);
    void Up();
    // A click on a row: a folder opens, a file is selected (or, in a multiple pick, toggled, and
    // with Shift the files from the last one clicked up to it are taken); a double click opens it.
    void OnEntry(const std::filesystem::path& entry, bool folder);
    void OnOpen();
    // A path typed on the path line (a leading "~" is the home folder): a folder opens, a file of
    // an asked kind is picked, anything else is said under the list and the line shows the folder again.
    void OnTypedPath(const std::string& typed);
    void OnCancel(); // also Escape
    void OnDestroy() override;

    const std::filesystem::path& Folder() const { return folder_; }
    const std::vector<std::filesystem::path>& Entries() const { return entries_; }
    // What the chooser says under the list (a typed path that leads nowhere); empty when all is well.
    std::string Problem() const;
    bool Accepts(const std::filesystem::path& file) const;

private:
    void finish(std::vector<std::string> paths);
    // Rebuilds the rows; a new folder starts at its top, a selection keeps the place in the list.
    void refreshRows(bool toTop = true);
    void say(const std::string& problem);

    Native::QVUI::PickRequest request_;
    Done done_;
    std::filesystem::path folder_;
    std::vector<std::filesystem::path> entries_; // folders first, then files
    std::vector<bool> isFolder_;
    std::set<std::filesystem::path> selected_;
    // The file clicked last and when: a second click on it soon after opens it.
    std::filesystem::path lastClicked_;
    double lastClickTime_ = -1.0;
    std::filesystem::path anchor_; // where a shift-click's range starts
    Engine::UI::InputField* path_ = nullptr;
    Engine::UI::Label* problem_ = nullptr;
    int upKey_ = 0; // Backspace's shortcut
    Engine::UI::ScrollRect* list_ = nullptr;
};

} // namespace Quorvel::UI
