#pragma once
// The extruded-text scene component: keeps one child object per visible glyph of its text, each
// with its mesh, renderer and, when asked, a rigid body and collider. It watches its settings
// every frame and rebuilds (new font or layout) or modifies (text, geometry, renderer) the glyphs.
#include "engine/mesh/Mesh.h"
#include "engine/scene/Component.h"
#include "props/text/extrudo/ExtrudoAdditionalComponents.h"
#include "props/text/extrudo/ExtrudoLayoutParameter.h"
#include "props/text/extrudo/ExtrudoMeshParameter.h"
#include "props/text/extrudo/ExtrudoPhysicsParameter.h"
#include "props/text/extrudo/ExtrudoRenderParameter.h"
#include "props/text/extrudo/GenericEventArgs.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Halvane::Extrudo {

class ExtrudoBuilder;

// A component that wants the "ExtrudoChanged" message after each build.
class IExtrudoListener {
public:
    virtual ~IExtrudoListener() = default;
    virtual void ExtrudoChanged() = 0;
};

class Extrudo : public Engine::Behaviour {
public:
    // Raised after every successful build.
    std::vector<std::function<void(Extrudo&)>> TextRenderingFinished;
    // Raised with the font name when a build found no font.
    ChangeEvent<Extrudo, std::string> FontLoadingFailed;

    std::shared_ptr<ExtrudoLayoutParameter> LayoutParameter = std::make_shared<ExtrudoLayoutParameter>();
    std::shared_ptr<ExtrudoMeshParameter> MeshParameter = std::make_shared<ExtrudoMeshParameter>();
    std::shared_ptr<ExtrudoRenderParameter> RenderParameter = std::make_shared<ExtrudoRenderParameter>();
    std::shared_ptr<ExtrudoPhysicsParameter> PhysicsParameter = std::make_shared<ExtrudoPhysicsParameter>();
    std::shared_ptr<ExtrudoAdditionalComponents> AdditionalComponents = std::make_shared<ExtrudoAdditionalComponents>();

    // Builds with the default font after a failed one, when that font fails too, stop after
    // this many until a setting changes.
    static constexpr int kMaxDefaultFontRetries = 2;

    Extrudo();
    ~Extrudo() override;

    void SetText(const std::u16string& text);
    void Rebuild();
    void Modify();
    void CheckUpdate();
    void UpdatePhysics();
    void UpdateAdditionalComponents();
    void RegisterListener(Engine::Component* listener);
    void UnRegisterListener(Engine::Component* listener);
    // World box of every glyph renderer below the object, grown from the empty box at the origin.
    Engine::Bounds GetBounds() const;

    void Start() override;
    void Update() override;

private:
    void ensureBuilder();
    void onBuilt(bool full, bool ok);

    std::shared_ptr<ExtrudoBuilder> builder_;
    std::vector<Engine::Handle<Engine::Component>> listeners_;
    int failedFallbacks_ = 0;
};

} // namespace Halvane::Extrudo
