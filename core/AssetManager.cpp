#include "core/AssetManager.h"

namespace Quorvel {

void AssetManager::Instantiate(const std::string& name, std::function<void(Engine::SceneObject*)> cb) {
    int id = curTaskID_++;
    runningTasks_.push_back(id);
    int routine = StartRoutine(instantiateRoutine(this, id, name, cb));
    if (refused(routine, id, name) && cb) cb(nullptr);
}

Engine::Routine AssetManager::instantiateRoutine(AssetManager* self, int id, std::string name,
                                                 std::function<void(Engine::SceneObject*)> cb) {
    TaskGuard guard{self, id};
    auto request = Engine::Resources::LoadAsync<Engine::TemplateAsset>(name);
    while (!request->IsDone()) co_await Engine::NextFrame();
    Engine::SceneObject* obj = nullptr;
    if (request->Result()) {
        obj = Engine::Templates::Instantiate(name, nullptr);
    } else {
        Engine::Log::Error("cannot instantiate \"" + name + "\": no such object template");
    }
    self->finishTask(id); // removed before the callback, so IsLoading is already false in the last one
    if (cb) cb(obj);
}

void AssetManager::finishTask(int id) { std::erase(runningTasks_, id); }

bool AssetManager::refused(int routineId, int id, const std::string& path) {
    // A routine that ran removes its task itself (its guard); a refused one never ran its body.
    if (routineId != 0 || std::find(runningTasks_.begin(), runningTasks_.end(), id) == runningTasks_.end())
        return false;
    finishTask(id);
    Engine::Log::Error("cannot load \"" + path + "\": the asset manager is inactive or destroyed");
    return true;
}

} // namespace Quorvel
