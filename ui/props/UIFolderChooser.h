#pragma once
// The desktop's folder chooser: a title, the current folder with an "up" button, its sub-folders
// (a tap opens one) and Choose / Cancel. Choose hands back the folder shown; Cancel none.
#include "engine/scene/Component.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Engine::UI {
class Label;
class ScrollRect;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIFolderChooser : public Engine::Behaviour {
public:
    using Done = std::function<void(std::vector<std::string>)>;
    static constexpr float RowHeight = 56.0f;

    // Opens over `parent` (a full-size modal layer) at `start` (the home folder when it is not one).
    static UIFolderChooser* Open(Engine::SceneObject* parent, const std::string& title, const std::string& start,
                                 Done done);
    void Navigate(const std::filesystem::path& folder);
    void Up();
    void OnChoose();
    void OnCancel();
    const std::filesystem::path& Folder() const { return folder_; }
    const std::vector<std::filesystem::path>& Folders() const { return folders_; }

private:
    void finish(std::vector<std::string> paths);
    void refreshRows();
    Done done_;
    std::filesystem::path folder_;
    std::vector<std::filesystem::path> folders_;
    Engine::UI::Label* path_ = nullptr;
    Engine::UI::ScrollRect* list_ = nullptr;
};

} // namespace Quorvel::UI
