#pragma once
// A layer whose picture is drawn by a view (a scene object) rather than by passes over a source:
// text and 3D models. The view is instantiated from a named object template and arrives
// asynchronously; until then the layer has none and draws nothing.
#include "engine/gpu/CommandBuffer.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "model/nodes/Node.h"

#include <functional>

namespace Quorvel::Logic {

// What the node tree needs of a view (a component of the view's scene object).
class IViewRenderer {
public:
    virtual ~IViewRenderer() = default;
    virtual void Render2D(const Engine::RenderTargetIdentifier& source,
                          const Engine::RenderTargetIdentifier& target) = 0;
    virtual void Render3D(int mode) = 0;
};

class NodeView;

// Instantiates a view template by name and calls back with the new object (the asset manager's
// Instantiate). Until the application wires it, nothing is instantiated.
struct ViewServices {
    std::function<void(const std::string& name, std::function<void(Engine::SceneObject*)> cb)> Instantiate;
    // A layer's view arrived and was bound, after the editor may have shown the layer without it
    // (its props may have grown, its picture changed): the editor shows the layer again.
    std::function<void(NodeView& layer)> Ready;
    static ViewServices& Get();
    static void Reset();
};

class NodeView : public Node {
    QV_SERIAL_CLASS(NodeView)
public:
    NodeView();
    explicit NodeView(const std::string& name);

    // The view's or model's name ("view_text", "view_model_laptop", a model file's path).
    std::string AssetPath;

    // The layer's view; none while it is not instantiated.
    virtual IViewRenderer* GetRenderer();
    // Base targets unless the layer draws straight into the 3D pass (then a 16 x 16 target).
    void ResetRT(bool highres) override;
    // Base release, then the view's object is destroyed.
    void Release() override;

    // The view's scene object (none until instantiated or after release).
    Engine::SceneObject* ViewObject() const { return view_.Get(); }
    // Binds an instantiated view (the instantiation callbacks; tests).
    void SetViewObject(Engine::SceneObject* view) { view_ = view; }

protected:
    // Instantiates `name` and runs `ready` with the view when it arrives.
    void InstantiateView(const std::string& name, std::function<void()> ready);

private:
    Engine::Handle<Engine::SceneObject> view_;
};

} // namespace Quorvel::Logic
