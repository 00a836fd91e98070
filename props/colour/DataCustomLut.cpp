/*
 * Holds a colour table and draws a layer through it with the grading material. Render builds the
 * texture from ColorTable and Size the first time it needs one and keeps it in cubeTex_. After
 * either field changes, ResetCubeTex or GenerateCubeTex has to run, or Render goes on using the
 * old texture.
 */
#include "props/colour/DataCustomLut.h"

#include "model/params/ParamRead.h"
#include "engine/gpu/Texture.h"
#include "model/params/ParamTable.h"
#include "props/colour/LutTexture.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataCustomLut, "Quorvel.Data.DataCustomLut", NData) {
    b.Field("Mask", static_cast<std::shared_ptr<NData> DataCustomLut::*>(&DataCustomLut::Mask))
        .Field("CubeFileName", &DataCustomLut::CubeFileName)
        .Field("ColorTable", &DataCustomLut::ColorTable)
        .Field("Size", &DataCustomLut::Size);
}

DataCustomLut::DataCustomLut() = default;

DataCustomLut::DataCustomLut(Logic::NodeBase* node) : ColourCurveProp(node) {
    ParamTable t(*this);
    t.Float("_blend", 1.0f, 0.0f, 1.0f).Clamp();
}

std::shared_ptr<NData> DataCustomLut::CreateInstanceForClone() const { return std::make_shared<DataCustomLut>(Node); }

bool DataCustomLut::GenerateCubeTex() {
    if (IsEmpty()) return false;
    // The false asks for 8-bit texels, so table values outside 0 to 1 are clamped as the texture
    // is filled.
    cubeTex_ = Colour::MakeLutTexture(ColorTable, Size, false);
    return cubeTex_ != nullptr;
}

void DataCustomLut::ResetCubeTex() { cubeTex_.reset(); }

void DataCustomLut::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                           const Engine::RenderTargetIdentifier& target) {
    auto mat = GetMaterial();
    // A failed build leaves cubeTex_ null, so the next Render tries again.
    if ((!cubeTex_ && !GenerateCubeTex()) || !mat) {
        cmd.Blit(source, target);
        return;
    }
    WriteUseMask(cmd);
    if (UseMask && Mask) SetMaskShader(source, cmd);
    cmd.SetGlobalInt("_lut_space", 1);
    cmd.SetGlobalFloat("_blend", FloatOf(*this, "_blend", 1.0f));
    cmd.SetGlobalFloat("_PostExposure", 1.0f);
    cmd.SetGlobalTexture("_Lut3D", cubeTex_);
    cmd.SetGlobalTexture("_SourceTex", source);
    const float size = static_cast<float>(Size);
    // For a Size of 33 this sends 1/33 and 32, the width of one texel and the last index.
    cmd.SetGlobalVector("_Lut3D_Params", glm::vec4(1.0f / size, size - 1.0f, 0.0f, 0.0f));
    cmd.Blit(source, target, mat);
}

} // namespace Quorvel::Data
