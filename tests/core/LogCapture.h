#pragma once
// Collects engine log lines written while it lives.
#include "engine/log/Log.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

class LogCapture {
public:
    LogCapture() {
        id_ = Engine::Log::AddListener([this](Engine::LogType t, std::string_view m, std::string_view) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(t, std::string(m));
        });
    }
    ~LogCapture() { Engine::Log::RemoveListener(id_); }

    std::vector<std::string> Of(Engine::LogType type) const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (auto& [t, m] : lines_)
            if (t == type) out.push_back(m);
        return out;
    }
    std::vector<std::string> Errors() const { return Of(Engine::LogType::Error); }
    bool Contains(const std::string& part) const {
        std::lock_guard lock(mutex_);
        for (auto& [t, m] : lines_)
            if (m.find(part) != std::string::npos) return true;
        return false;
    }
    // A line that is `line` to the letter.
    bool Has(const std::string& line) const {
        std::lock_guard lock(mutex_);
        for (auto& [t, m] : lines_)
            if (m == line) return true;
        return false;
    }
    bool Empty() const {
        std::lock_guard lock(mutex_);
        return lines_.empty();
    }

private:
    int id_;
    mutable std::mutex mutex_;
    std::vector<std::pair<Engine::LogType, std::string>> lines_;
};
