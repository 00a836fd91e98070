#include "ui/editor/newnode/DroppedFiles.h"

#include "core/Context.h"
#include "core/Dispatcher.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/ui/Canvas.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "ops/EditorHooks.h"
#include "ops/OPManager.h"
#include "ops/OPNewMedia.h"
#include "ops/OPNewProp.h"
#include "project/FileManager.h"
#include "project/ModelLoader.h"
#include "props/colour/CustomLutBrowser.h"
#include "props/colour/DataCustomLut.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIInfo.h"
#include "ui/kit/UIOverlay.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace Quorvel::UI {

namespace {

std::string LowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

void Say(const std::string& title, const std::string& text) {
    if (UIOverlay* o = UIOverlay::Instance(); o && o->Dlg) o->Dlg->ActivatInfo(title, text, "_ok", nullptr);
}

// The table goes into the look-up-table prop the add-prop menu made, once the operation made it
// (it waits behind the operations queued before it).
void ImportWhenAdded(std::shared_ptr<Ops::OPNewProp> op, std::string path) {
    Dispatcher* d = Dispatcher::Main();
    if (!d) return;
    d->Enqueue(
        [op, path] {
            if (!op->Created() && !op->Cancelled() && !Ops::OPManager::Main().Idle()) return ImportWhenAdded(op, path);
            auto lut = std::dynamic_pointer_cast<Data::DataCustomLut>(op->Created());
            if (!lut) return;
            Colour::CustomLutBrowser::Import(*lut, {path});
            Ops::EditorHooks::Get().ResetUI(OpenProject::Current().Context, false);
        },
        1);
}

} // namespace

void DroppedFiles::Install() {
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    Engine::Application::AddEventCallback([](const SDL_Event& e) {
        if (e.type != SDL_DROPFILE || !e.drop.file) return;
        const std::string path = e.drop.file;
        SDL_free(e.drop.file);
        Take(path);
    });
}

void DroppedFiles::Take(const std::string& path) {
    // What is open asks something first: a drop must not start work behind it.
    // A toast, over the dialog and leaving it as it is: a second dialog would replace its words.
    if (ModalStack::Count() > 0) {
        Engine::Log::Info("drop refused while a dialog is open: " + path);
        if (UIOverlay* overlay = UIOverlay::Instance(); overlay && overlay->Info)
            overlay->Info->Activate({0.0f, 0.5f * Engine::UI::Canvas::ScreenSize().y}, "_drop_refused", 4.0f, false);
        return;
    }
    if (auto& taker = Taker(); taker && taker(path)) return;
    Import(path);
}

std::function<bool(const std::string&)>& DroppedFiles::Taker() {
    static std::function<bool(const std::string&)> taker;
    return taker;
}

void DroppedFiles::Import(const std::string& path) {
    if (!Quorvel::OpenProject::Current().Root) return;
    if (LowerExtension(path) == ".cube") {
        ImportCube(path);
        return;
    }
    std::shared_ptr<Ops::OPNewMedia> op;
    if (Project::ModelLoader::IsModelFile(path)) {
        op = std::make_shared<Ops::OPNewModel>();
    } else {
        // Of another kind, the media import names the file in its notice.
        const Logic::EMedia kind = Project::FileManager::MediaKindOf(path);
        op = std::make_shared<Ops::OPNewMedia>(kind == Logic::EMedia::Unknow ? Logic::EMedia::File : kind);
    }
    op->CapturedPath = path;
    Quorvel::Ops::OPManager::Main().Enqueue(op);
}

// As the look-up-table prop's own import: into the selected layer's prop, or a new one made by
// the add-prop menu's entry.
void DroppedFiles::ImportCube(const std::string& path) {
    const auto& ctx = OpenProject::Current().Context;
    const auto layer = ctx ? ctx->Node : nullptr;
    if (!layer || layer == OpenProject::Current().Root) {
        Say("_drop_cube_title", "_drop_cube_select_layer");
        return;
    }
    if (auto lut = layer->GetProp<Data::DataCustomLut>()) {
        Colour::CustomLutBrowser::Import(*lut, {path});
        Ops::EditorHooks::Get().ResetUI(ctx, false);
        return;
    }
    auto op = std::make_shared<Ops::OPNewProp>(layer, Data::DataCustomLut::kMenuPath);
    Ops::OPManager::Main().Enqueue(op);
    ImportWhenAdded(op, path);
}

} // namespace Quorvel::UI
