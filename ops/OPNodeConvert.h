#pragma once
// Makes new layers from a layer (glowing strokes along its outline, a 3D layer, an audio
// spectrum, traced vector shapes), added above it. The layer kinds that can do a conversion
// register it per type; the props register theirs (props/shapes/LayerConverters).
#include "ops/StructuralOP.h"

#include <functional>
#include <vector>

namespace Quorvel::Ops {

enum class EConvertType : int { Saber = 0, ThreeD = 1, AudioSpectrum = 2, Path = 3 };

class OPNodeConvert : public StructuralOP {
public:
    using Converter = std::function<std::vector<NodePtr>(Logic::Node& source)>;

    OPNodeConvert(NodePtr source, EConvertType type);

    std::string TypeName() const override { return "OPNodeConvert"; }
    std::string Info() const override;
    void Begin() override;
    bool Update() override { return true; }
    void End() override;
    void AfterRedo() override;

    static void RegisterConverter(EConvertType type, Converter converter);

private:
    NodePtr source_;
    EConvertType type_;
    std::vector<NodePtr> made_;
};

} // namespace Quorvel::Ops
