#pragma once
// What the three curve colour props (RGB curves, hue curve, shadow / midtone / highlight tint)
// share: one full-screen pass of kind ColorCurve through a material of their own, and an inner mask
// that follows the prop's life and limits the change.
#include "model/nodes/Node.h"
#include "model/params/NData.h"
#include "ops/OPNewProp.h"
#include "render/IRenderProperty.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace Quorvel::Data {

class PVector2;

class ColourCurveProp : public NData, public Renderer::IRenderProperty {
public:
    ColourCurveProp() = default;
    explicit ColourCurveProp(Logic::NodeBase* node) : NData(node) {}

    std::shared_ptr<NData> Mask; // the inner mask, none while the prop has none (stored by each class)

    // --- NData: the mask follows the prop ---
    void OnFixRef(Logic::NodeBase* node) override;
    void OnFetched(float wtime) override;
    void ResetResolution() override;
    void OnAddedOrRemoved(bool added) override;
    bool HasMask() const override { return true; }
    std::shared_ptr<NData> GetMask() const override { return Mask; }
    void SetMask(std::shared_ptr<NData> mask) override { Mask = std::move(mask); }

    // --- render property ---
    std::shared_ptr<Engine::Material> GetMaterial() override;
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::ColorCurve; }

    // The prop's material under "Quorvel/RenderCommand/".
    virtual const char* MaterialName() const = 0;

    // A point of a curve or colour list, clamped to the unit square.
    static std::shared_ptr<PVector2> MakeUnitPoint(const std::string& name, glm::vec2 value, NData* prop);

protected:
    void WriteUseMask(Engine::CommandBuffer& cmd) const;
    void SetMaskShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) const;
};

} // namespace Quorvel::Data
