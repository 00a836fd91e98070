#pragma once
// Counted asynchronous loads: each request is a routine on this behaviour that waits over frames
// for its resource; IsLoading stays true until every request has called back.
#include "engine/app/Routine.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel {

class AssetManager : public Engine::Behaviour {
public:
    bool IsLoading() const { return !runningTasks_.empty(); }

    // Loads the resource of type T at `path` and calls `cb` with it (null when there is none).
    template <typename T>
    void LoadResource(const std::string& path, std::function<void(std::shared_ptr<T>)> cb) {
        int id = curTaskID_++;
        runningTasks_.push_back(id);
        int routine = StartRoutine(loadRoutine<T>(this, id, path, cb));
        if (refused(routine, id, path) && cb) cb(nullptr);
    }

    // Loads the object template at `name`, makes an instance at the origin without rotation and
    // not under any parent, and calls `cb` with it (null when the template does not exist).
    void Instantiate(const std::string& name, std::function<void(Engine::SceneObject*)> cb);

    const std::vector<int>& RunningTasks() const { return runningTasks_; }

    ~AssetManager() override { StopAllRoutines(); } // routines touch the task list as they end

private:
    // Ends the task however its routine ends: finished, stopped by deactivation or destruction.
    struct TaskGuard {
        AssetManager* self;
        int id;
        ~TaskGuard() { self->finishTask(id); }
    };
    template <typename T>
    static Engine::Routine loadRoutine(AssetManager* self, int id, std::string path,
                                       std::function<void(std::shared_ptr<T>)> cb) {
        TaskGuard guard{self, id};
        auto request = Engine::Resources::LoadAsync<T>(path);
        while (!request->IsDone()) co_await Engine::NextFrame(); // the first check is in this frame
        self->finishTask(id);
        if (cb) cb(request->Result());
    }
    static Engine::Routine instantiateRoutine(AssetManager* self, int id, std::string name,
                                              std::function<void(Engine::SceneObject*)> cb);
    void finishTask(int id);
    // True (logged, task ended) when the routine of task `id` could not start at all.
    bool refused(int routineId, int id, const std::string& path);

    std::vector<int> runningTasks_;
    int curTaskID_ = 0;
};

} // namespace Quorvel
