#pragma once
// The menu page a prop row's panel opens over itself (on the prop pop-up layer) to pick an option:
// one at a time, the pick reported only while the panel still lives (the caller's callback holds
// a handle to it), and closing gives back the page's title for the button that opened it.
#include "engine/scene/Handle.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {
class SceneObject;
}

namespace Quorvel::UI {

class ExplorerData;
class UIExplorer;

class RowPicker {
public:
    // The page that shows, or null.
    UIExplorer* Open() const;
    bool IsOpen() const { return Open() != nullptr; }
    // Opens `page` over `row`'s panel; nothing while one is open or without a page.
    void Show(Engine::SceneObject* row, std::shared_ptr<ExplorerData> page,
              std::function<void(const std::string& path)> onPick);
    // Closes the page (when it still shows) and returns its title.
    std::string Close();
    // Lets go of a page the panel no longer shows, without closing it.
    void Forget();

private:
    Engine::Handle<UIExplorer> exp_;
    std::shared_ptr<ExplorerData> page_;
};

} // namespace Quorvel::UI
