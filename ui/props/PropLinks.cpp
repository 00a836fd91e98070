/*
 * Opens help pages through one URL map shared by both calls. It loads on first use, and later
 * calls try again while it is not loaded.
 */
#include "ui/props/PropLinks.h"

#include "core/URLManager.h"
#include "engine/platform/Platform.h"

namespace Quorvel::UI {

namespace {
const URLManager& Urls() {
    static URLManager urls;
    if (!urls.Loaded()) urls.Load();
    return urls;
}
} // namespace

void PropLinks::OpenKey(const std::string& key) { Urls().Open(key); }

void PropLinks::OpenGuide(const std::string& page) {
    const std::string base = Urls().Get("guide");
    if (!base.empty()) Engine::Platform::OpenURL(base + page);
}

} // namespace Quorvel::UI
