#pragma once
// Adds the wall-clock seconds of its scope to a running total (where an export's time goes).
#include <chrono>

namespace Quorvel::Logic {

class ScopeSeconds {
public:
    explicit ScopeSeconds(double& total) : total_(total) {}
    ~ScopeSeconds() { total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
    ScopeSeconds(const ScopeSeconds&) = delete;
    ScopeSeconds& operator=(const ScopeSeconds&) = delete;

private:
    double& total_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace Quorvel::Logic
