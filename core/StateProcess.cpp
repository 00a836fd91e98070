#include "core/StateProcess.h"

#include "engine/app/Time.h"
#include "engine/log/Log.h"


namespace Quorvel {

StateProcess::StateProcess(bool ignoreTimeScale) : ignoreTimeScale_(ignoreTimeScale) {}

void StateProcess::RegisterState(const std::string& state, StateFunction func) {
    stateDic_[state] = std::move(func);
    boolParams_[state] = Flags{};
    strParams_[state] = "";
}

void StateProcess::Reset(const std::string& state) {
    currentState_ = state;
    lastState_ = state;
    for (auto& [name, flags] : boolParams_) flags.fill(false);
    for (auto& [name, text] : strParams_) text.clear();
    finished_ = false;
    curStateElapsedTime_ = 0.0f;
    stateForceChanged_ = true;
}

void StateProcess::Update() {
    if (finished_) return;
    const size_t count = stateDic_.size();
    if (count == 0 || currentState_.empty()) return;

    // The current state may be a name that was never registered (Reset does not check);
    // treat it like a function that keeps returning that name. The function is copied so a
    // state that re-registers or clears states while it runs does not pull itself away.
    auto it = stateDic_.find(currentState_);
    StateFunction fn = it != stateDic_.end() ? it->second : StateFunction();
    std::string next = fn ? fn(*this) : currentState_;

    if (next != currentState_) {
        curStateElapsedTime_ = 0.0f;
        if (auto f = boolParams_.find(currentState_); f != boolParams_.end()) f->second.fill(false);
        if (auto s = strParams_.find(currentState_); s != strParams_.end()) s->second.clear();
        lastState_ = currentState_;
    } else {
        curStateElapsedTime_ += ignoreTimeScale_ ? Engine::Time::UnscaledDeltaTime() : Engine::Time::DeltaTime();
    }

    if (stateDic_.count(next)) {
        if (!stateForceChanged_) currentState_ = next;
        stateForceChanged_ = false;
        return;
    }
    Engine::Log::Error("erro state function in State Process\xEF\xBC\x8C step: " + currentState_ + "ret:" + next +
                       " len:" + std::to_string(count));
}

void StateProcess::Clear() {
    stateDic_.clear();
    boolParams_.clear();
    strParams_.clear();
    finished_ = false;
    stateForceChanged_ = false;
    curStateElapsedTime_ = 0.0f;
    currentState_.clear();
    lastState_.clear();
}

// Flag and text access outside a registered state is an owner bug; it is logged and acts on
// scratch storage so that it cannot take the whole frame down.
StateProcess::Flags* StateProcess::currentFlags() {
    auto it = boolParams_.find(currentState_);
    if (it == boolParams_.end()) {
        Engine::Log::Error("StateProcess: step flag used outside a registered state: " + currentState_);
        return nullptr;
    }
    return &it->second;
}

static bool validIndex(int index) {
    if (index >= 0 && index < StateProcess::PARAM_COUNT) return true;
    Engine::Log::Error("StateProcess: step flag index out of range: " + std::to_string(index));
    return false;
}

bool StateProcess::OnStep(int index) {
    Flags* flags = currentFlags();
    if (!flags || !validIndex(index)) return false;
    bool& flag = (*flags)[static_cast<size_t>(index)];
    if (flag) return false;
    flag = true;
    lastStepTime_ = curStateElapsedTime_;
    return true;
}

bool StateProcess::InStep(int index) const {
    auto it = boolParams_.find(currentState_);
    if (it == boolParams_.end() || index < 0 || index >= PARAM_COUNT) return false;
    return it->second[static_cast<size_t>(index)];
}

void StateProcess::OutStep(int index) {
    Flags* flags = currentFlags();
    if (flags && validIndex(index)) (*flags)[static_cast<size_t>(index)] = false;
}

const std::string& StateProcess::CurStr() const {
    static const std::string empty;
    auto it = strParams_.find(currentState_);
    return it == strParams_.end() ? empty : it->second;
}

void StateProcess::SetCurStr(const std::string& text) {
    auto it = strParams_.find(currentState_);
    if (it == strParams_.end()) {
        Engine::Log::Error("StateProcess: state text set outside a registered state: " + currentState_);
        return;
    }
    it->second = text;
}

} // namespace Quorvel
