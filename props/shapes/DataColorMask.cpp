/*
 * Builds the parameters of a colour key and hands them to the shader. A change of "_set_color"
 * runs OnSetColor, which sets the ranges anew from the picked colour; at draw time SetShader
 * writes those ranges and the invert flag as globals.
 */
#include "props/shapes/DataColorMask.h"

#include "model/params/ParamRead.h"
#include "model/params/ParamTable.h"
#include "props/shapes/ColorKeyRanges.h"
#include "props/shapes/ShapeShader.h"
#include "render/RenderManager.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataColorMask, "Quorvel.Data.DataColorMask", NData) {}

DataColorMask::DataColorMask(Logic::NodeBase* node) : NData(node) {
    ParamTable t(*this);
    t.Color("_set_color", 1, 1, 1, 1).Do([](PColor& c) { c.PickSourceOnly = true; });
    Shapes::ColorKeyRanges::AddRanges(t, *this);
    t.Switch("_invert");
    auto refine = t.SwitchedList("_refine");
    refine.Float("_denoise", 0.2f, 0.0f, 1.0f).Clamp();
    refine.Float("_blur", 0.0f, 0.0f, 1.0f).Clamp();
    auto fill = t.SwitchedList("_fill");
    fill.Color("_color", 1, 1, 1, 1);
    InstallColorCallback();
}

// Called by both the constructor and OnFixRef: the default constructor adds no parameters, so a
// prop read from a project has no colour to hook until they are in place.
void DataColorMask::InstallColorCallback() {
    if (auto color = Get<PColor>("_set_color"))
        color->SetOnValueChanged(
            MakeValueChanged([this](const std::string& key, EDataChange change) { OnSetColor(key, change); }));
    Shapes::ColorKeyRanges::LinkToPickedColor(*this);
}

void DataColorMask::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    InstallColorCallback();
}

void DataColorMask::OnSetColor(const std::string&, EDataChange) { Shapes::ColorKeyRanges::SetFromPickedColor(*this); }

void DataColorMask::SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer& cmd) {
    Shapes::ColorKeyRanges::SetShader(*this, cmd);
    // The shader global is an integer, so the switch goes over as 1 or 0.
    cmd.SetGlobalInt("_invert", Data::BoolOf(*this, "_invert") ? 1 : 0);
}

std::shared_ptr<Engine::Material> DataColorMask::GetMaterial() {
    return Renderer::RenderManager::GetMat("color_mask", "Quorvel/RenderCommand/");
}

} // namespace Quorvel::Data
