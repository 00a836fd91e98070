#pragma once
// GPU work written down instead of run. While a description is open, the blits, clears and copies
// of Graphics draw nothing: each is described exactly (program, every uniform's value, pass state,
// target, viewport and area), and textures are named by where their pixels come from: a target
// the described work wrote is named by that write, any other render target by itself and its
// write count. Two equal descriptions made from the same state give the same pixels, so a caller
// may keep a picture and skip work whose description did not change. Work it cannot describe
// (mesh draws, compute, depth, textures other than render targets) ends it without a description.
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/ShaderProperty.h"

#include <glm/glm.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

class WorkDescription {
public:
    // The outside targets the work wrote, with the colour when a whole clear was the last write.
    struct Written {
        std::shared_ptr<RenderTexture> target;
        std::optional<glm::vec4> clearedTo;
    };
    std::string text;
    // The outside textures it read, held so that no other texture takes their addresses.
    std::vector<std::shared_ptr<Texture>> read;
    std::vector<Written> written;

    static void Begin();
    // The description since Begin; none when something could not be described.
    static std::optional<WorkDescription> End();
    static bool Active();

    // Graphics' side: a draw of `passName` into `target` (the area, when limited) with its state and
    // uniforms; a whole clear; a texel copy; and work that cannot be described.
    static void Draw(const std::string& passName, const std::shared_ptr<RenderTexture>& target,
                     const std::vector<std::pair<std::string, const PropertyValue*>>& uniforms, const int state[8],
                     bool readsTarget, const glm::ivec4& viewport, const std::optional<glm::ivec4>& area);
    static void Clear(const std::shared_ptr<RenderTexture>& target, const glm::vec4& colour);
    static void Copy(const std::shared_ptr<Texture>& src, const std::shared_ptr<Texture>& dst);
    static void Fail();
    // A temporary target the work took: its pixels are the work's own from then on.
    static void Acquired(const std::shared_ptr<RenderTexture>& target);
};

} // namespace Engine
