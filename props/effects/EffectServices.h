#pragma once
// What effects need of the program above them, installed at start-up (app/Registration.cpp): the
// project's audio sampler and the UI style's line texture. Unset, they answer none.
#include "engine/gpu/Texture.h"

#include <functional>
#include <memory>

namespace Quorvel::Logic {
class AudioSampler;
}

namespace Quorvel::AE {

struct EffectServices {
    std::function<Logic::AudioSampler*()> AudioSampler;
    std::function<std::shared_ptr<Engine::Texture>()> LineTexture;

    static EffectServices& Get();
    static Logic::AudioSampler* Sampler() { return Get().AudioSampler ? Get().AudioSampler() : nullptr; }
    static std::shared_ptr<Engine::Texture> Line() { return Get().LineTexture ? Get().LineTexture() : nullptr; }
};

} // namespace Quorvel::AE
