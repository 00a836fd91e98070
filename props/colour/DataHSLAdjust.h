#pragma once
// A colour tint for shadows, midtones and highlights ("hsl_adjust"). Each tone holds a colour on the
// hue wheel (hue fraction, distance from the centre) and the share of the tonal range it reaches.
#include "props/colour/ColourCurveProp.h"

namespace Quorvel::Data {

class DataHSLAdjust : public ColourCurveProp {
    QV_SERIAL_CLASS(DataHSLAdjust)
    DataHSLAdjust(); // the project reader supplies the parameters
    explicit DataHSLAdjust(Logic::NodeBase* node);

    static constexpr const char* kTones[3] = {"_shadow", "_midtone", "_highlight"};

    std::string GetEditor() const override { return "Prefab/UI/Mireva/HSLAdjust"; }
    const char* MaterialName() const override { return "hsl_adjust"; }
    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;
};

} // namespace Quorvel::Data
