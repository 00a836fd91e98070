#pragma once
// A linked GL program with its reflected uniforms and storage blocks, and the binder that feeds
// uniforms from property lookups. Shared by graphics shaders and compute kernels.
#include "engine/gpu/GL.h"
#include "engine/gpu/ShaderProperty.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

class Texture;

struct UniformInfo {
    std::string name; // without "[0]"
    GLenum type = 0;
    GLint location = -1;
    GLint size = 1; // array length
    GLint unit = 0; // image unit (from layout(binding)) for image uniforms
};

struct StorageBlockInfo {
    std::string name;
    GLint binding = 0;
};

// Adds the version line (desktop 4.3 core or ES 3.1 with default precisions) and the defines.
std::string ComposeGLSL(bool es, const std::vector<std::string>& defines, const std::string& body);
// True when the current context is an ES context.
bool ContextIsES();

class GLProgram {
public:
    // Compiles and links the stages; null with `error` filled on failure.
    static std::shared_ptr<GLProgram> Build(const std::vector<std::pair<GLenum, std::string>>& stages,
                                            std::string& error);
    ~GLProgram();

    GLuint Id() const { return id_; }
    const std::vector<UniformInfo>& Uniforms() const { return uniforms_; }
    const std::vector<StorageBlockInfo>& Blocks() const { return blocks_; }
    const UniformInfo* FindUniform(const std::string& name) const;
    // Local work-group size of a compute program.
    void WorkGroupSize(int out[3]) const;

private:
    GLProgram() = default;
    void Reflect();
    GLuint id_ = 0;
    unsigned generation_ = 0;
    std::vector<UniformInfo> uniforms_;
    std::vector<StorageBlockInfo> blocks_;
};

// Looks up a value by uniform name (material, then globals); null when neither has it.
using PropertyLookup = std::function<const PropertyValue*(const std::string& name)>;
// Lets the executor swap a sampled texture (the feedback guard); returns the GL texture to bind.
using SampleHook = std::function<GLuint(const std::string& sampler, Texture& tex)>;

// Sets every active uniform of the program (which must be in use) from lookup, else its default:
// 0, identity matrices, a 1x1 transparent black texture of the sampler's kind. Binds storage blocks.
// Names listed in `skip` are left alone (built-ins the caller sets).
void BindProgramUniforms(const GLProgram& program, const PropertyLookup& lookup, const SampleHook& hook);
// Whether a uniform of this type is an image, which the program's stores may write.
bool IsImageUniform(GLenum type);

} // namespace Engine
