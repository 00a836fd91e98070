#pragma once
// A template object whose extra components every glyph object of the scene component receives.
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"

namespace Halvane::Extrudo {

class ExtrudoAdditionalComponents {
public:
    Engine::SceneObject* AdditionalComponentsObject() const { return object_.Get(); }
    void SetAdditionalComponentsObject(Engine::SceneObject* o) {
        if (o != object_.Get()) modified_ = true;
        object_ = Engine::Handle<Engine::SceneObject>(o);
    }
    bool CheckClearModified() {
        const bool was = modified_;
        modified_ = false;
        return was;
    }

private:
    Engine::Handle<Engine::SceneObject> object_;
    bool modified_ = false;
};

} // namespace Halvane::Extrudo
