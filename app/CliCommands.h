#pragma once
// Command-line verbs of the executable (e.g. --gfx-probe, --export). Each lives in its own
// app/*.cpp and has one line in RegisterCliCommands; main() runs the first one named.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace App {

// Receives all arguments (argv[1..]); returns the process exit code.
using CliCommand = std::function<int(const std::vector<std::string>& args)>;

inline std::map<std::string, CliCommand>& CliCommands() {
    static std::map<std::string, CliCommand> commands;
    return commands;
}

// The verbs, one per file.
int ExportCommand(const std::vector<std::string>& args);          // --export FOLDER|ID [--out FILE]
int GfxProbeCommand(const std::vector<std::string>& args);        // --gfx-probe
int ShotCommand(const std::vector<std::string>& args);            // [project] --shot FILE.png [options]
int ImportTemplateCommand(const std::vector<std::string>& args);  // --import-template VIDEO
int LoadQRCommand(const std::vector<std::string>& args);          // --load-qr PICTURE
int MakeMINISamplesCommand(const std::vector<std::string>& args); // --make-mini-samples FOLDER

// Fills CliCommands() with every verb; calling it again changes nothing.
void RegisterCliCommands();

} // namespace App
