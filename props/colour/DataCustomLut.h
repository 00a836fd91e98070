#pragma once
// The look-up-table prop: one 3D table, picked from the built-in sets or the user's .cube files,
// applied at strength "_blend" through the grading material. The table itself is stored in the
// project, so the project does not depend on the file it came from.
#include "model/params/Color.h"
#include "props/colour/ColourCurveProp.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Texture3D;
}

namespace Quorvel::Data {

class DataCustomLut : public ColourCurveProp {
    QV_SERIAL_CLASS(DataCustomLut)
    DataCustomLut(); // the project reader supplies the parameters
    explicit DataCustomLut(Logic::NodeBase* node);

    static constexpr const char* kMenuPath = "_NewProp/_ColorCorrection/_CustomLut";

    std::string CubeFileName;      // the chosen table's name (before its first "."); empty when none
    std::vector<Color> ColorTable; // Size³ entries, red index fastest
    int Size = 0;

    bool IsEmpty() const { return ColorTable.empty() || CubeFileName.empty() || Size == 0; }
    std::string GetEditor() const override { return "Prefab/UI/Mireva/CustomLut2"; }
    std::shared_ptr<NData> CreateInstanceForClone() const override;
    const char* MaterialName() const override { return "color_grading"; }
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::CustomLut; }
    void SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer&) override {}

    // Builds the table texture; false when the prop is empty or its table is not size³ colours
    // with 2 to 256 per axis (a damaged project file must not make the texture read past it).
    bool GenerateCubeTex();
    void ResetCubeTex();
    // The pass: the layer through the table, or unchanged without one.
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target);
    const std::shared_ptr<Engine::Texture3D>& CubeTex() const { return cubeTex_; }

private:
    std::shared_ptr<Engine::Texture3D> cubeTex_;
};

} // namespace Quorvel::Data
