#pragma once
// A system library opened at its first use rather than by the loader at every start, for the ones
// only a feature needs. Kept open for the process once opened.
#include <string>

namespace Engine {

class SharedLibrary {
public:
    // Opens `soname` (logged when it cannot be).
    explicit SharedLibrary(const std::string& soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Fills `slot` with the library's function `name` (null, logged, when it has none).
    template <class Function>
    void Take(Function& slot, const char* name) {
        slot = reinterpret_cast<Function>(Find(name));
    }
    // Opened, and every function taken so far found.
    bool Ok() const { return ok_; }

private:
    void* Find(const char* name);

    std::string soname_;
    void* handle_ = nullptr;
    bool ok_ = false;
};

} // namespace Engine
