#pragma once
// A fixture kept across the benchmarks of one program (an editor, an open project), made at its
// first use and torn down at the end of the benchmark main, while the data folder and the
// program's own statics still stand: torn down by the exit handlers instead, its shutdown saves
// into a folder already gone through a parser already destroyed.
#include <functional>
#include <memory>
#include <vector>

namespace QvBench {

inline std::vector<std::function<void()>>& EndOfRun() {
    static std::vector<std::function<void()>> steps;
    return steps;
}

// Runs the tear-downs, the fixture made last first.
inline void TearDownShared() {
    auto& steps = EndOfRun();
    while (!steps.empty()) {
        auto step = std::move(steps.back());
        steps.pop_back();
        step();
    }
}

// The slot of T's shared fixture; the caller makes (or remakes) what it holds.
template <class T>
std::unique_ptr<T>& SharedSlot() {
    static std::unique_ptr<T> slot;
    static const bool registered = (EndOfRun().push_back([] { slot.reset(); }), true);
    (void)registered;
    return slot;
}

template <class T>
T& Shared() {
    auto& slot = SharedSlot<T>();
    if (!slot) slot = std::make_unique<T>();
    return *slot;
}

} // namespace QvBench
