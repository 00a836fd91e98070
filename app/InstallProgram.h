#pragma once
// The program's wiring in one list: every installer of the subsystems' hooks and services, in the
// order they build on each other. main() (the editor, headless or in a window), --shot, every
// command-line verb and the tests' editor fixtures call it with the parts they run; after
// RegisterAll, which registers the types these parts use.
#include "app/PreviewHost.h"

#include <optional>

namespace Quorvel {

struct ProgramParts {
    // The editor canvas and its panels' hooks (a GL context is needed to draw them).
    bool editor = false;
    // The preview host in the main scene (the window's picture, headless playing).
    std::optional<AppHost::PreviewOptions> preview;
    // The dialogs, the loading overlay, the theme and the screens the editor shares with MINI,
    // the template player and the account panels.
    bool shell = false;
    // The home screen the program starts on.
    bool home = false;
};

// Installs, in order: the media layers, the services one subsystem answers for another, then the
// parts asked for (editor shell, preview host, shell services, home screen). Installing again
// replaces what was installed; no installer wraps another's hook.
void InstallProgram(const ProgramParts& parts);

} // namespace Quorvel
