#pragma once
// Adds a prop read from a built-in preset file, brought to the current data version.
#include "ops/StructuralOP.h"

#include <string>

namespace Quorvel::Ops {

class OPAddBuiltInPreset : public StructuralOP {
public:
    // `type`: the prop's registered class ("Quorvel.Data.DataText"); `name`: the preset file
    // under "BuiltInPresets" of the read-only data folder.
    OPAddBuiltInPreset(NodePtr node, std::string type, std::string name);
    std::string TypeName() const override { return "OPAddBuiltInPreset"; }
    std::string Info() const override { return name_; }
    void Begin() override;
    bool Update() override { return true; }
    void End() override;

private:
    NodePtr node_;
    std::string type_;
    std::string name_;
    PropPtr prop_;
};

} // namespace Quorvel::Ops
