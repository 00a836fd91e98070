#pragma once
// The panel that says why the program is about to ask for a permission (storage, before a file
// pick) and then, four frames later, goes on with the caller's next step.
#include "engine/scene/Component.h"

#include <functional>

namespace Quorvel::UI {

class UIPermissionPurpose : public Engine::Behaviour {
public:
    static UIPermissionPurpose* Instance();
    // Built hidden over `parent`.
    static UIPermissionPurpose* Create(Engine::SceneObject* parent);

    // Kind 0 is the storage permission; every kind shows the same text.
    void Activate(int type, std::function<void()> cb);
    void Deactivate();
    bool IsShown() const;
    void OnDestroy() override;
};

} // namespace Quorvel::UI
