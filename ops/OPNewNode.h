#pragma once
// Creates a layer from a new-node menu key under the context's AddForGroup, at that group's
// time-line position, or adds an existing layer (an imported group). The layer kinds register
// their builders by key; "_NewNode/_Group" is built in.
#include "ops/StructuralOP.h"

#include <glm/vec3.hpp>

#include <functional>
#include <optional>
#include <string>

namespace Quorvel::Ops {

class OPNewNode : public StructuralOP {
public:
    using Builder = std::function<NodePtr(const std::string& key)>;

    // `position3D`: the new layer's transform gets Enable3D and this 3D position.
    explicit OPNewNode(std::string key, std::optional<glm::vec3> position3D = std::nullopt);
    // Adds a layer made elsewhere under `parent` (the context's AddForGroup when null).
    OPNewNode(NodePtr node, NodePtr parent);

    std::string TypeName() const override { return "OPNewNode"; }
    std::string Info() const override { return key_; }
    void Begin() override;
    bool Update() override { return true; }
    void End() override;
    void AfterUndo() override;
    void AfterRedo() override;

    const NodePtr& Created() const { return node_; }

    // Builders for keys, matched exactly, or by prefix when the key ends with "/".
    static void RegisterKind(const std::string& key, Builder builder);
    static NodePtr Build(const std::string& key);

private:
    std::string key_;
    std::optional<glm::vec3> position3D_;
    NodePtr node_;
    NodePtr parent_;
};

} // namespace Quorvel::Ops
