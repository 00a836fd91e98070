#pragma once
// What the application object lends the folders below it: whether it runs, its managers and the
// few calls into it. app/ fills this at start (InstallServices); until then each answers as a
// process without the application object would, so tests and the command-line verbs run.
#include <functional>

#include <memory>
#include <string>

namespace Quorvel::Logic {
class AudioSampler;
class Exporter;
class Node;
} // namespace Quorvel::Logic

namespace Quorvel {

class AssetManager;
class Context;
class URLManager;

struct AppServices {
    // The application object exists (the editor or a verb that made it).
    std::function<bool()> Running;
    // Its managers, null while it does not run.
    std::function<URLManager*()> URL;
    std::function<AssetManager*()> Assets;
    std::function<Logic::AudioSampler*()> AudioSampler;
    // The process's one video exporter, which the application (or a verb) makes: the slot itself
    // (empty without one).
    std::function<std::shared_ptr<Logic::Exporter>&()> Exporter;
    // The open project's live editor context (null before start-up makes it), and whether its
    // output group is gone or destroyed (going home destroys it before the editor closes).
    std::function<Context*()> LiveContext;
    std::function<bool()> OutputGone;
    // App.NewProject: an empty project in the open editor.
    std::function<void()> NewProject;
    // Going home from the editor: saves and closes the open project, then opens the home screen
    // (app/ProjectClose).
    std::function<void()> CloseProject;
    // App.SoloNode: only this layer shown; App.ClearSolo: every layer shown again.
    std::function<void(const std::shared_ptr<Logic::Node>& node)> SoloNode;
    std::function<void()> ClearSolo;
    // App.LockDeviceRotation: holds the window's orientation while an export runs.
    std::function<void(bool lock)> LockDeviceRotation;
    // App.RefreshNewVersionBtn: the new-version badge after the remote settings changed.
    std::function<void()> RefreshNewVersionBadge;
    // App.CheckRunInBackgroundHint: after a media pick began, the hint to keep the app running
    // (phones only, a few times at most).
    std::function<void()> RunInBackgroundHint;
    // The overlay's error dialog with an OK button and no callback, its title and text as keys.
    std::function<void(const std::string& titleKey, const std::string& textKey)> ErrorDialog;

    static AppServices& Get();
    // Back to the stand-ins (tests).
    static void Reset();
};

} // namespace Quorvel
