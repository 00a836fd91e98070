#pragma once
// Command-line verbs of the executable (e.g. --gfx-probe, --export). Each lives in its own
// app/*.cpp and registers itself with a static QV_CLI_COMMAND; main() runs the first one named.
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

// quorvel [project] --shot FILE.png (app/ShotCommand.cpp).
void RegisterShotCommand();

struct CliCommandRegistrar {
    CliCommandRegistrar(const std::string& flag, CliCommand command) { CliCommands()[flag] = std::move(command); }
};

} // namespace App

#define QV_CLI_CONCAT2(a, b) a##b
#define QV_CLI_CONCAT(a, b) QV_CLI_CONCAT2(a, b)
#define QV_CLI_COMMAND(flag, fn) static ::App::CliCommandRegistrar QV_CLI_CONCAT(qvCli_, __LINE__)(flag, fn)
