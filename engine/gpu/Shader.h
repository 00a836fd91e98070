#pragma once
// Shader assets. A shader named "Quorvel/Effect/gaussian_blur_auto" lives in
// resources/shaders/Effect/gaussian_blur_auto.shader. The file holds GLSL sections:
//
//   #keywords A B            keywords a material or the globals may enable (#define A 1)
//   #state blend off         default state for every pass (see below)
//   #common                  code shared by every pass and stage
//   #include "Include/x.glsl" text of resources/shaders/Include/x.glsl, inline
//   #pass 0 [name]           a new pass; its own #state lines follow
//   #vertex / #fragment      the stage code of the pass (without #vertex: a full-screen triangle
//                            that writes `v_uv`, 0..1 with y up)
//
// State lines: `blend off`, `blend SRC DST [SRCA DSTA]` (factor names or [Property] holding the
// factor number 0..10), `blendop add|sub|revsub|min|max`, `ztest Less|LEqual|Equal|GEqual|Greater|
// NotEqual|Never|Always|[Property]`, `zwrite on|off`, `cull off|back|front`, `colormask RGBA|RGB|A|0`,
// `own_texel NAME` and `fetch` (see PassState).
// Defaults: blend off, ztest Always, zwrite off, cull off. The loader adds the version line
// (GL 4.3 core or GLES 3.1), `qv_FragColor` (fragment output), the matrices qv_ObjectToWorld,
// qv_MatrixV, qv_MatrixP, qv_MatrixVP, qv_ScreenParams and, for custom vertex code, the mesh
// attributes qv_Vertex, qv_Normal, qv_UV, qv_Color, qv_Tangent.
#include "engine/gpu/GLProgram.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Engine {

class PropertyBlock;

// A factor or comparison given either directly or through a material property.
struct StateValue {
    int value = 0;
    std::string property; // non-empty: read the material/global number of that name
};

struct PassState {
    bool blend = false;
    StateValue src{1, {}}, dst{0, {}}, srcAlpha{1, {}}, dstAlpha{0, {}}; // numbers as the blend-factor codes
    bool separateAlpha = false;
    GLenum blendOp = GL_FUNC_ADD;
    StateValue ztest{8, {}}; // comparison codes: 1 Never .. 8 Always
    bool zwrite = false;
    int cull = 0; // 0 off, 1 front, 2 back
    bool colorMask[4] = {true, true, true, true};
    // A sampler that may be bound to the target the pass draws into ("own_texel NAME"): the pass
    // reads it only at the fragment's own texel, so a texture barrier stands in for a copy.
    std::string ownTexel;
    // The pass reads the target's pixel as qv_FragColor holds it on entry ("fetch": framebuffer
    // fetch, in draw order, no barrier); drawn only where Graphics::HasTargetFetch().
    bool fetch = false;
};

struct ShaderPass {
    std::string name;
    PassState state;
    std::string vertex; // empty: full-screen triangle
    std::string fragment;
};

// Blend-factor codes (as the project data stores them) to GL, and comparison codes to GL.
GLenum BlendFactorToGL(int code);
GLenum CompareToGL(int code);

class Shader {
public:
    // Finds (and caches for the run) the shader of that name. A missing or broken file gives a
    // shader that copies its input, with IsFallback() true; the problem is logged once.
    static std::shared_ptr<Shader> Find(const std::string& name);
    // Builds a shader from text (tests, built-in shaders). Null with a logged error when it does not parse.
    static std::shared_ptr<Shader> FromSource(const std::string& name, const std::string& text);
    // The file that holds a shader of that name, or "" when the name leaves the shader folder.
    static std::string PathFor(const std::string& name);
    static void ClearCache();

    const std::string& Name() const { return name_; }
    bool IsFallback() const { return fallback_; }
    int PassCount() const { return static_cast<int>(passes_.size()); }
    const ShaderPass& Pass(int i) const { return passes_.at(static_cast<size_t>(i)); }
    const std::vector<std::string>& Keywords() const { return keywords_; }
    const std::string& Common() const { return common_; }
    int FindPass(const std::string& name) const;

    // GLSL of one stage as the loader composes it (for the validator test and the program cache).
    // `areas`: a full-screen pass's triangle takes the viewport (and scissor) of its instance's
    // index, for one draw over several areas (Graphics::BlitAreas).
    std::string StageSource(int pass, GLenum stage, bool es, const std::set<std::string>& enabled,
                            bool areas = false) const;
    // The linked program of a pass for the keywords enabled (only declared keywords count);
    // null when it does not compile (logged once).
    const GLProgram* Program(int pass, const std::set<std::string>& enabled, bool areas = false) const;

private:
    Shader() = default;
    bool Parse(const std::string& text, std::string& error);

    std::string name_;
    bool fallback_ = false;
    std::vector<std::string> keywords_;
    std::string common_;
    std::vector<ShaderPass> passes_;
    mutable std::map<std::string, std::shared_ptr<GLProgram>> programs_;
    mutable std::set<std::string> failed_;
    mutable unsigned programGeneration_ = 0;
};

// Reads a text file under the resources folder (Resources::Root); false when missing or unsafe.
bool ReadResourceText(const std::string& relativePath, std::string& out);
// Replaces each `#include "REL"` line with resources/shaders/REL (shaders and compute kernels
// share their helpers that way); false with the reason when a file is missing or unsafe.
bool ExpandShaderIncludes(const std::string& text, std::string& out, std::string& error);

} // namespace Engine
