#include "ui/editor/newnode/DroppedFiles.h"
#include "model/OpenProject.h"

#include "engine/app/Application.h"
#include "media/QVUI.h"
#include "ops/OPManager.h"
#include "ops/OPNewMedia.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace Quorvel::UI {

void DroppedFiles::Install() {
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    Engine::Application::AddEventCallback([](const SDL_Event& e) {
        if (e.type != SDL_DROPFILE || !e.drop.file) return;
        const std::string path = e.drop.file;
        SDL_free(e.drop.file);
        if (auto& taker = Taker(); taker && taker(path)) return;
        Import(path);
    });
}

std::function<bool(const std::string&)>& DroppedFiles::Taker() {
    static std::function<bool(const std::string&)> taker;
    return taker;
}

void DroppedFiles::Import(const std::string& path) {
    if (!Quorvel::OpenProject::Current().Root) return;
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    Logic::EMedia kind = Logic::EMedia::File;
    for (Logic::EMedia m : {Logic::EMedia::Video, Logic::EMedia::Image, Logic::EMedia::Audio}) {
        const auto& exts = Native::QVUI::Extensions(m);
        if (std::find(exts.begin(), exts.end(), ext) != exts.end()) kind = m;
    }
    auto op = std::make_shared<Ops::OPNewMedia>(kind);
    op->CapturedPath = path;
    Quorvel::Ops::OPManager::Main().Enqueue(op);
}

} // namespace Quorvel::UI
