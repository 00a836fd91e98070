#pragma once
// What effects need of the program above them, installed at start-up (app/Registration.cpp): the
// UI style's line texture; the project's audio sampler is the application's (AppServices). Unset,
// they answer none.
#include "core/AppServices.h"
#include "engine/gpu/Texture.h"

#include <functional>
#include <memory>

namespace Quorvel::AE {

struct EffectServices {
    std::function<std::shared_ptr<Engine::Texture>()> LineTexture;

    static EffectServices& Get();
    static Logic::AudioSampler* Sampler() {
        const auto& sampler = AppServices::Get().AudioSampler;
        return sampler ? sampler() : nullptr;
    }
    static std::shared_ptr<Engine::Texture> Line() { return Get().LineTexture ? Get().LineTexture() : nullptr; }
};

} // namespace Quorvel::AE
