#pragma once
// Synchronous read-back of a whole render target into a CPU texture, for the callers that need
// the pixels at once (analysis, thumbnails, tests). Main thread only.
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"

#include <memory>

namespace Engine::ReadBack {

// Reads what already ran (flush recorded work first) into `into`, which has the target's size;
// rows bottom first, the texture's format picks the layout (RGB24 rows are packed, alignment 1).
// False, logged, on a size mismatch or without a target.
bool ReadPixels(const std::shared_ptr<RenderTexture>& rt, Texture2D& into);
// The same into a new texture (uploaded too); null on failure.
std::shared_ptr<Texture2D> ToTexture2D(const std::shared_ptr<RenderTexture>& rt,
                                       TextureFormat format = TextureFormat::RGBA8);

} // namespace Engine::ReadBack
