// quorvel --load-qr PICTURE [--data-dir DIR]: reads the QR code of a shared project in a picture,
// downloads the project from the object store (the settings' address, key pair and bucket) and
// adds it to the projects folder as a new project. Prints the new folder and exits 0; exits 1
// with the reason when the code is not a share, the share is refused or the download fails, 2 on
// wrong arguments.
#include "app/CliCommands.h"
#include "app/InstallProgram.h"

#include "account/AccountHooks.h"
#include "account/store/OSSManager.h"
#include "core/Dispatcher.h"
#include "core/Extension.h"
#include "core/StringTable/StringTable.h"
#include "engine/app/Application.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneObject.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace App {

int LoadQRCommand(const std::vector<std::string>& args) {
    std::string picture, dataDir, problem;
    for (size_t i = 0; i < args.size() && problem.empty(); ++i) {
        const bool hasValue = i + 1 < args.size() && !args[i + 1].empty();
        if (args[i] == "--load-qr" && hasValue) picture = args[++i];
        else if (args[i] == "--data-dir" && hasValue) dataDir = args[++i];
        else
            problem = args[i] == "--load-qr" || args[i] == "--data-dir" ? args[i] + " needs a value"
                                                                        : "unknown argument " + args[i];
    }
    if (!problem.empty() || picture.empty()) {
        std::fprintf(stderr, "quorvel: %s\nusage: quorvel --load-qr PICTURE [--data-dir DIR]\n",
                     problem.empty() ? "--load-qr needs a picture" : problem.c_str());
        return 2;
    }
    if (!dataDir.empty()) Engine::Platform::SetPersistentDataPath(dataDir);
    static Quorvel::StringTable strings(Quorvel::ELanguage::English);
    Quorvel::InstallProgram({});
    std::string refusal;
    auto& hooks = Quorvel::Account::AccountHooks::Get();
    hooks.ShowError = [&refusal](const std::string& title, const std::string& text, const std::string&) {
        refusal = Quorvel::Extension::LocString(title) +
                  (text.empty() ? "" : ": " + Quorvel::Extension::LocString(text));
    };
    // The transfer reports through the main-thread dispatcher, stepped here as the program's frames do.
    auto* dispatcher = Engine::SceneObject::Create("Dispatcher")->AddComponent<Quorvel::Dispatcher>();
    Quorvel::Dispatcher::SetMain(dispatcher);
    bool done = false;
    std::string folder;
    Quorvel::Account::OSSManager::Instance().LoadQRPicture(
        picture,
        [&](Quorvel::Account::OSSResult, const std::string& f) {
            folder = f;
            done = true;
        },
        nullptr);
    while (!done && refusal.empty()) {
        Engine::Application::Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Quorvel::Dispatcher::SetMain(nullptr);
    if (folder.empty()) {
        std::fprintf(stderr, "load failed: %s\n",
                     refusal.empty() ? "the shared project did not download or import" : refusal.c_str());
        return 1;
    }
    std::printf("imported: %s\n", folder.c_str());
    return 0;
}

} // namespace App
