#pragma once
// The panel that says why the program is about to ask for a permission (storage, before a file
// pick) and then, four frames later, goes on with the caller's next step. It shows over the
// screen the picker opens on (the editor while it shows, else the home screen) and goes when the
// picker has answered.
#include "engine/scene/Component.h"

#include <functional>

namespace Quorvel::UI {

class UIPermissionPurpose : public Engine::Behaviour {
public:
    // The panel, made hidden on first use; null only without a screen to show it on.
    static UIPermissionPurpose* Instance();
    // The panel when it exists (never makes one).
    static UIPermissionPurpose* Existing();
    // Built hidden over `parent`.
    static UIPermissionPurpose* Create(Engine::SceneObject* parent);

    // Kind 0 is the storage permission; every kind shows the same text.
    void Activate(int type, std::function<void()> cb);
    void Deactivate();
    bool IsShown() const;

    void Update() override;
    void OnDestroy() override;

private:
    int waitFrames_ = -1; // frames until the caller's step has run and a picker may be open
};

} // namespace Quorvel::UI
