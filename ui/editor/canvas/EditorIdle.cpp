/*
 * Combines input, loading, queued work and playback into one answer, read afresh on each call and
 * stored nowhere, so it holds only for the moment of asking.
 */
#include "ui/editor/canvas/EditorIdle.h"
#include "model/OpenProject.h"

#include "core/AppServices.h"
#include "core/AssetManager.h"
#include "core/Dispatcher.h"
#include "engine/input/Input.h"
#include "model/nodes/NodeGroup.h"
#include "model/playback/FetchManager.h"
#include "project/FileManager.h"

namespace Quorvel::UI {

bool EditorIdle::Check() {
    using Engine::Input;
    const bool held = Input::AnyKey() || Input::GetMouseButton(0) || Input::GetMouseButton(1) ||
                      Input::GetMouseButton(2);
    auto* d = Quorvel::Dispatcher::Main();
    auto* assets = AppServices::Get().Assets();
    // One busy source is enough to refuse. A dispatcher, asset manager, root or fetch manager that
    // does not exist counts as idle.
    return !held && !Quorvel::Project::FileManager::Main().IsLoading() && !(d && d->HasTask()) &&
           !(assets && assets->IsLoading()) &&
           !(Quorvel::OpenProject::Current().Root && Quorvel::OpenProject::Current().Root->IsLoading()) &&
           !(Quorvel::OpenProject::Current().FetchMgr && Quorvel::OpenProject::Current().FetchMgr->IsPlaying());
}

} // namespace Quorvel::UI
