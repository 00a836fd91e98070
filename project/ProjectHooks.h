#pragma once
// The panels, dialogs and services outside this subsystem that the file manager calls. Each hook
// names its real call; the program installs them, and without it each stand-in does nothing
// observable, so loading and saving run headless.
#include <functional>
#include <memory>
#include <string>

namespace Quorvel::Logic {
class Node;
class NodeGroup;
} // namespace Quorvel::Logic

namespace Quorvel::Project {

struct ProjectHooks {
    using NodePtr = std::shared_ptr<Logic::Node>;

    // UIHome in PRO mode: the information dialog about possible compatibility issues.
    std::function<void()> CompatibilityNotice;
    // UIDialog: an information dialog with a title key, a text key and "OK".
    std::function<void(const std::string& title, const std::string& text)> ShowInfo;
    // UIOverlay: the loading overlay and its progress (0..1) with the file being loaded.
    std::function<void()> ShowLoading;
    std::function<void(float progress, const std::string& file)> LoadingProgress;
    std::function<void(float fade)> HideLoading;
    // UIMgr: opens the editor on the loaded project; UIHome: shows or hides the home screen.
    std::function<void()> OpenEditor;
    std::function<void(bool)> ShowHome;
    // The root's 64 x 64 thumbnail as PNG bytes (empty when none): Thumbnail::RootPNG.
    std::function<std::string(const Logic::Node& root)> ThumbnailPNG;
    // UIMINICanvas.Activate(root) and the gallery permission flow of MINI mode.
    std::function<void(const NodePtr&)> ActivateMINI;
    // Desktop file browser (xdg-open); false when it could not be started.
    std::function<bool(const std::string& folder)> OpenFolder;

    static ProjectHooks& Get();
    static void Reset();
};

} // namespace Quorvel::Project
