#include "model/nodes/draw/NodeView.h"

#include "engine/log/Log.h"
#include "model/nodes/NodeServices.h"

namespace Quorvel::Logic {

QV_SERIAL_REGISTER(NodeView, "Quorvel.Logic.NodeView", Node) { b.Field("AssetPath", &NodeView::AssetPath); }

namespace {
ViewServices MakeDefaults() {
    ViewServices s;
    // The program and the export verb instantiate views through the asset manager; without one a
    // view layer stays unready.
    s.Instantiate = [](const std::string&, std::function<void(Engine::SceneObject*)>) {};
    s.Ready = [](NodeView&) {};
    return s;
}
} // namespace

ViewServices& ViewServices::Get() {
    static ViewServices s = MakeDefaults();
    return s;
}

void ViewServices::Reset() { Get() = MakeDefaults(); }

NodeView::NodeView() = default;
NodeView::NodeView(const std::string& name) : Node(ENode::Normal), AssetPath(name) {}

IViewRenderer* NodeView::GetRenderer() {
    auto* obj = view_.Get();
    return obj ? obj->GetComponent<IViewRenderer>() : nullptr;
}

void NodeView::ResetRT(bool highres) { ResetRTUnless3D(highres); }

void NodeView::Release() {
    Node::Release();
    if (auto* obj = view_.Get()) Engine::SceneObject::Destroy(obj);
    view_ = nullptr;
}

void NodeView::InstantiateView(const std::string& name, std::function<void()> ready) {
    std::weak_ptr<Node> self = weak_from_this();
    ViewServices::Get().Instantiate(name, [self, ready](Engine::SceneObject* obj) {
        auto node = std::dynamic_pointer_cast<NodeView>(self.lock());
        if (!node || !obj) return;
        if (node->Destroyed) {
            Engine::SceneObject::Destroy(obj);
            return;
        }
        node->view_ = obj;
        if (ready) ready();
        if (const auto& shown = ViewServices::Get().Ready) shown(*node);
    });
}

} // namespace Quorvel::Logic
