/*
 * The first Set of a name records its current value in a map, which the destructor writes back.
 */
#pragma once
// Sets environment variables for one test and restores the previous values afterwards.
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace QvTest {

class EnvGuard {
public:
    void Set(const std::string& name, const std::optional<std::string>& value) {
        // Later calls keep the first record: with A=1, Set to 2 then 3 still restores 1.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            // Copied because setenv may invalidate getenv's pointer; nullopt means the name was
            // unset, so restoring removes it.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        apply(name, value);
    }
    ~EnvGuard() {
        for (auto& [name, value] : saved_) apply(name, value);
    }

private:
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace QvTest
