/*
 * Passes a curve prop's life-cycle calls on to its inner mask, and supplies the material,
 * unit-square points and mask globals its subclasses share.
 */
#include "props/colour/ColourCurveProp.h"

#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "props/colour/ColourInnerMask.h"
#include "render/RenderManager.h"

namespace Quorvel::Data {

void ColourCurveProp::OnFixRef(Logic::NodeBase* node) {
    // The only one of the four forwarded calls that also runs NData's version, and it does so
    // before the mask's.
    NData::OnFixRef(node);
    if (Mask) Mask->OnFixRef(node);
}

void ColourCurveProp::OnFetched(float wtime) {
    if (Mask) Mask->OnFetched(wtime);
}

void ColourCurveProp::ResetResolution() {
    if (Mask) Mask->ResetResolution();
}

void ColourCurveProp::OnAddedOrRemoved(bool added) {
    if (Mask) Mask->OnAddedOrRemoved(added);
}

std::shared_ptr<Engine::Material> ColourCurveProp::GetMaterial() {
    return Renderer::RenderManager::GetMat(MaterialName(), "Quorvel/RenderCommand/");
}

std::shared_ptr<PVector2> ColourCurveProp::MakeUnitPoint(const std::string& name, glm::vec2 value, NData* prop) {
    auto p = std::make_shared<PVector2>(name, value, glm::vec2(0.0f), glm::vec2(1.0f), prop);
    // Both axes need the flag, since each is a parameter of its own.
    p->X()->Clamp = p->Y()->Clamp = true;
    return p;
}

void ColourCurveProp::WriteUseMask(Engine::CommandBuffer& cmd) const {
    // Written as 0 too, because a global keeps the value an earlier prop set.
    cmd.SetGlobalInt("_use_inner_mask", UseMask ? 1 : 0);
}

void ColourCurveProp::SetMaskShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) const {
    Colour::SetInnerMaskShader(*this, source, cmd);
}

} // namespace Quorvel::Data
