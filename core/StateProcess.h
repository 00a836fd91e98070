#pragma once
// Named-state step machine on which every long operation runs, one step per Update from the
// owner's per-frame hook. A state function returns the name of the state to run next.
#include <array>
#include <functional>
#include <string>
#include <unordered_map>

namespace Quorvel {

class StateProcess {
public:
    static constexpr int PARAM_COUNT = 10;
    using StateFunction = std::function<std::string(StateProcess&)>;

    explicit StateProcess(bool ignoreTimeScale);

    void RegisterState(const std::string& state, StateFunction func);
    void Reset(const std::string& state);
    void Update();
    void Clear();

    bool OnStep(int index);
    bool InStep(int index) const;
    void OutStep(int index);

    const std::string& CurrentState() const { return currentState_; }
    void SetCurrentState(const std::string& state) { currentState_ = state; }
    const std::string& LastState() const { return lastState_; }
    bool Finished() const { return finished_; }
    void SetFinished(bool finished) { finished_ = finished; }
    float CurStateElapsedTime() const { return curStateElapsedTime_; }
    void SetCurStateElapsedTime(float t) { curStateElapsedTime_ = t; }
    float LastStepTime() const { return lastStepTime_; }
    float StepDeltaTime() const { return curStateElapsedTime_ - lastStepTime_; }
    const std::string& CurStr() const;
    void SetCurStr(const std::string& text);

    bool IsRegistered(const std::string& state) const { return stateDic_.count(state) != 0; }

private:
    using Flags = std::array<bool, PARAM_COUNT>;
    Flags* currentFlags();

    std::unordered_map<std::string, StateFunction> stateDic_;
    std::unordered_map<std::string, Flags> boolParams_;
    std::unordered_map<std::string, std::string> strParams_;
    std::string currentState_;
    std::string lastState_;
    bool finished_ = false;
    float curStateElapsedTime_ = 0.0f;
    float lastStepTime_ = 9999.0f;
    bool ignoreTimeScale_;
    bool stateForceChanged_ = false;
};

} // namespace Quorvel
