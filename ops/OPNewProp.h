#pragma once
// Adds the prop that a new-prop menu path names to a layer and selects it. Prop kinds register
// a builder by menu path; effect paths go to the effect factory; "_new_shape" goes before the
// layer's last prop. The path is recorded among the five recently used ones.
#include "ops/StructuralOP.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Ops {

class OPNewProp : public StructuralOP {
public:
    using Builder = std::function<PropPtr(Logic::Node& node, const std::string& path)>;
    using EffectFactory = std::function<PropPtr(const std::string& effectPath, Logic::Node& node)>;

    OPNewProp(NodePtr node, std::string path);

    std::string TypeName() const override { return "OPNewProp"; }
    std::string Info() const override { return path_; }
    void Begin() override;
    bool Update() override { return true; }
    void End() override;
    void AfterUndo() override { SelectNow(node_, true); }
    void AfterRedo() override { SelectNow(node_, true); }

    const PropPtr& Created() const { return prop_; }

    static void RegisterProp(const std::string& path, Builder builder);
    // The builder of a fresh T made with the layer, and its registration at `path`.
    template <class T>
    static Builder WithLayer() {
        return [](Logic::Node& node, const std::string&) -> PropPtr { return std::make_shared<T>(&node); };
    }
    template <class T>
    static void RegisterKind(const std::string& path) {
        RegisterProp(path, WithLayer<T>());
    }
    static bool HasProp(const std::string& path);
    // The menu paths with a registered builder, in order.
    static std::vector<std::string> RegisteredPaths();
    static void SetEffectFactory(EffectFactory factory);
    // The effect path a menu path stands for, or "" when it names a prop of another kind.
    static std::string EffectPathOfMenu(const std::string& menuPath);
    static constexpr int kRecentCount = 5;

private:
    static void RecordRecent(const std::string& path);
    NodePtr node_;
    std::string path_;
    PropPtr prop_;
};

} // namespace Quorvel::Ops
