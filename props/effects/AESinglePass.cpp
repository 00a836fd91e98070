/*
 * Keeps one value between renders, the last "_evolution", so the shader can compare it with the
 * current one before the base class does the drawing.
 */
#include "props/effects/AESinglePass.h"

#include "model/params/AnimParam.h"
#include "props/effects/DataEffect.h"

namespace Quorvel::AE {

namespace {
constexpr const char* kEvolution = "_evolution";
}

void AESinglePass::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
    prevEvolution_ = -1.0f;
}

std::optional<float> AESinglePass::Evolution() const {
    if (!de_ || !de_->Params.contains(kEvolution)) return std::nullopt;
    auto p = de_->Get<Data::AnimParam>(kEvolution);
    if (!p) return std::nullopt;
    return p->Eval();
}

// Takes the current value as the previous one, so the first render of a playback doesn't see a
// jump from an older position.
void AESinglePass::ResetForPlaying() {
    if (auto e = Evolution()) prevEvolution_ = *e;
}

void AESinglePass::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                          const Engine::RenderTargetIdentifier& target, bool preview) {
    if (auto e = Evolution()) {
        // The stored value is sent before it is replaced; swapped, the shader would get the
        // current value twice.
        cmd.SetGlobalFloat("_prev_evolution", prevEvolution_);
        prevEvolution_ = *e;
    }
    AssetEffect::Render(cmd, source, target, preview);
}

} // namespace Quorvel::AE
