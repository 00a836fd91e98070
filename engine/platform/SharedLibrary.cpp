#include "engine/platform/SharedLibrary.h"

#include "engine/log/Log.h"

#include <dlfcn.h>

namespace Engine {

SharedLibrary::SharedLibrary(const std::string& soname) : soname_(soname) {
    // Its own symbols stay its own: nothing loaded later binds to them by accident.
    handle_ = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    ok_ = handle_ != nullptr;
    if (!ok_) Log::Error("cannot open " + soname + ": " + dlerror());
}

void* SharedLibrary::Find(const char* name) {
    if (!handle_) return nullptr;
    void* found = dlsym(handle_, name);
    if (!found) {
        Log::Error(soname_ + " has no " + name);
        ok_ = false;
    }
    return found;
}

} // namespace Engine
