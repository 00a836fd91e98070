/*
 * Answers whether the editor is at rest: no key or mouse button is held, nothing is loading, no
 * dispatcher task waits and playback is stopped.
 */
#include "ui/shell/canvas/EditorIdle.h"

#include "core/App.h"
#include "core/AssetManager.h"
#include "core/Dispatcher.h"
#include "engine/input/Input.h"
#include "model/nodes/NodeGroup.h"
#include "model/playback/FetchManager.h"
#include "project/FileManager.h"

namespace Quorvel::UI {

bool EditorIdle::Check() {
    using Engine::Input;
    const bool held = Input::AnyKey() || Input::GetMouseButton(0) || Input::GetMouseButton(1) || Input::GetMouseButton(2);
    // Either pointer may be null; a missing manager then counts as having no work.
    auto* d = App::Dispatcher();
    auto* assets = App::AssetManager();
    return !held && !App::FileManager().IsLoading() && !(d && d->HasTask()) && !(assets && assets->IsLoading()) &&
           !(App::Root && App::Root->IsLoading()) && !(App::FetchMgr && App::FetchMgr->IsPlaying());
}

} // namespace Quorvel::UI
