/*
 * Gives audio effects the frame number to read and random band levels for thumbnails.
 */
#include "props/effects/EffectAudioFrame.h"

#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "media/audio/SpectrumBuf.h"
#include "model/params/NodeBase.h"
#include "props/effects/DataEffect.h"
#include "props/text3d/SharedRandom.h"

#include <algorithm>

namespace Quorvel::AE::EffectAudioFrame {

// Without a prop or node the time is 0. The lead is added after clamping: 0.5 s plus 0.25 s at 30
// fps is 22.5, which rounds to 22.
int Frame(const Data::DataEffect* de, float leadSeconds) {
    float t = 0.0f;
    if (de && de->Node) t = std::max(de->Node->ToWorldTime(de->Node->GetCurTime(), true), 0.0f);
    return Engine::RoundToInt((t + leadSeconds) * ProjectConfig::Instance().FPS());
}

std::vector<float> RandomBands() {
    std::vector<float> b(Logic::kBandCount);
    for (auto& v : b) v = Text3D::SharedRandom::Range(0.0f, 0.5f);
    return b;
}

} // namespace Quorvel::AE::EffectAudioFrame
