/*
 * Reports missing UI parts by path and attaches click handlers to buttons found by path.
 */
#include "engine/ui/UiFind.h"

#include "engine/log/Log.h"
#include "engine/ui/Button.h"

namespace Engine::UI {

void LogMissingPart(const SceneObject* root, const std::string& path, const char* what) {
    Log::Error("UI part missing: " + std::string(what) + " at \"" + path + "\" under \"" +
               (root ? root->Path() : "null") + "\"");
}

bool BindButton(SceneObject* root, const std::string& path, std::function<void()> handler) {
    // The lookup is a required one, so a miss is logged before false is returned.
    Button* b = FindComponent<Button>(root, path);
    if (!b) return false;
    b->onClick.AddListener(std::move(handler));
    return true;
}

} // namespace Engine::UI
