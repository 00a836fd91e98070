/*
 * Turns compute shader text into kernels, compiles them on demand and dispatches them. Parse
 * splits the text into shared code and per-kernel code; KernelSource joins them again behind a
 * layout line, and Program compiles the result once per kernel and set of enabled keywords.
 * Dispatch takes that program, binds its uniforms by name and runs it. Find shares one object per
 * name, so parameters and keywords set on it are seen by all its holders, while FromSource and
 * Clone return objects outside the cache.
 */
#include "engine/gpu/ComputeShader.h"

#include "engine/gpu/WorkDescription.h"

#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Globals.h"
#include "engine/gpu/Shader.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"

#include <sstream>

namespace Engine {

namespace {
// Maps a name to its shader, or to null when loading it failed.
std::map<std::string, std::shared_ptr<ComputeShader>>& Cache() {
    static std::map<std::string, std::shared_ptr<ComputeShader>> cache;
    return cache;
}
} // namespace

std::shared_ptr<ComputeShader> ComputeShader::Find(const std::string& name) {
    auto& cache = Cache();
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    std::string text, error;
    std::shared_ptr<ComputeShader> cs;
    // The name becomes part of a resource path, so a slash or ".." is refused before anything is
    // read.
    if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos) {
        error = "invalid name";
    } else if (!ReadResourceText("compute/" + name + ".compute", text)) {
        error = "file not found (compute/" + name + ".compute)";
    } else {
        cs.reset(new ComputeShader());
        cs->name_ = name;
        if (!cs->Parse(text, error)) cs.reset();
    }
    if (!cs) Log::Once(LogType::Error, "Compute shader \"" + name + "\": " + error);
    // Failures are stored too: later calls return null without reading the file again, until
    // ClearCache.
    cache[name] = cs;
    return cs;
}

std::shared_ptr<ComputeShader> ComputeShader::FromSource(const std::string& name, const std::string& text) {
    std::shared_ptr<ComputeShader> cs(new ComputeShader());
    cs->name_ = name;
    std::string error;
    if (!cs->Parse(text, error)) {
        Log::Error("Compute shader \"" + name + "\": " + error);
        return nullptr;
    }
    return cs;
}

// Shaders still held elsewhere live on; the next Find of the same name loads a separate object.
void ComputeShader::ClearCache() { Cache().clear(); }

// Reads line by line, with `section` deciding where plain lines go. Includes are expanded first,
// so the line numbers in errors count lines of the expanded text, and included text may itself
// hold directives.
bool ComputeShader::Parse(const std::string& raw, std::string& error) {
    std::string text;
    if (!ExpandShaderIncludes(raw, text, error)) return false;
    std::istringstream in(text);
    std::string line;
    enum { Preamble, Common, InKernel } section = Preamble;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream ls(line);
        std::string first;
        ls >> first;
        // Accepted in any section and cumulative; the directive itself never reaches the GLSL.
        if (first == "#keywords") {
            std::string k;
            while (ls >> k) declaredKeywords_.push_back(k);
            continue;
        }
        // May come again after a kernel: the lines are appended to the same common_, which goes in
        // front of every kernel, including those already parsed.
        if (first == "#common") {
            section = Common;
            continue;
        }
        if (first == "#kernel") {
            Kernel k;
            // "#kernel Copy3DSlice 8 8 1" gives the name and size {8, 8, 1}. A missing number or a
            // zero fails the whole parse, since GLSL demands local sizes above zero.
            if (!(ls >> k.name >> k.size[0] >> k.size[1] >> k.size[2]) || k.size[0] == 0 || k.size[1] == 0 ||
                k.size[2] == 0) {
                error = "bad #kernel line " + std::to_string(lineNo);
                return false;
            }
            kernels_.push_back(k);
            section = InKernel;
            continue;
        }
        // Before the first section only blank lines and lines starting with "//" are allowed.
        if (section == Common) common_ += line + "\n";
        else if (section == InKernel) kernels_.back().code += line + "\n";
        else if (!first.empty() && first.rfind("//", 0) != 0) {
            error = "text outside a section (line " + std::to_string(lineNo) + ")";
            return false;
        }
    }
    if (kernels_.empty()) {
        error = "no #kernel";
        return false;
    }
    return true;
}

// The compiled programs and the failed set are left out, so the copy starts with none and compiles
// at its first dispatch.
std::shared_ptr<ComputeShader> ComputeShader::Clone() const {
    std::shared_ptr<ComputeShader> copy(new ComputeShader());
    copy->name_ = name_;
    copy->common_ = common_;
    copy->declaredKeywords_ = declaredKeywords_;
    copy->kernels_ = kernels_;
    copy->params_ = params_;
    copy->keywords_ = keywords_;
    return copy;
}

// With duplicate names the first kernel wins. The -1 can be passed on: the setters ignore it and
// Dispatch returns false.
int ComputeShader::FindKernel(const std::string& name) const {
    for (size_t i = 0; i < kernels_.size(); ++i)
        if (kernels_[i].name == name) return static_cast<int>(i);
    Log::Once(LogType::Error, "Compute shader \"" + name_ + "\" has no kernel \"" + name + "\"");
    return -1;
}

// Unlike FindKernel this logs nothing, which suits probing for an optional kernel.
bool ComputeShader::HasKernel(const std::string& name) const {
    for (const auto& k : kernels_)
        if (k.name == name) return true;
    return false;
}

// x, y and z stay unchanged when this returns false.
bool ComputeShader::GetKernelThreadGroupSizes(int kernel, unsigned& x, unsigned& y, unsigned& z) const {
    if (kernel < 0 || kernel >= KernelCount()) return false;
    const auto& k = kernels_[static_cast<size_t>(kernel)];
    x = k.size[0];
    y = k.size[1];
    z = k.size[2];
    return true;
}

void ComputeShader::SetTexture(int kernel, const std::string& n, std::shared_ptr<Texture> t) {
    if (kernel < 0 || kernel >= KernelCount()) return;
    kernels_[static_cast<size_t>(kernel)].params.Set(n, std::move(t));
}

void ComputeShader::SetBuffer(int kernel, const std::string& n, std::shared_ptr<ComputeBuffer> b) {
    if (kernel < 0 || kernel >= KernelCount()) return;
    kernels_[static_cast<size_t>(kernel)].params.Set(n, std::move(b));
}

// Only declared keywords become defines, in declaration order; others in `enabled` are ignored. An
// index out of range throws std::out_of_range here, unlike in the setters.
std::string ComputeShader::KernelSource(int kernel, bool es, const std::set<std::string>& enabled) const {
    const auto& k = kernels_.at(static_cast<size_t>(kernel));
    std::vector<std::string> defines;
    for (const auto& d : declaredKeywords_)
        if (enabled.count(d)) defines.push_back(d);
    std::string body = "layout(local_size_x = " + std::to_string(k.size[0]) +
                       ", local_size_y = " + std::to_string(k.size[1]) +
                       ", local_size_z = " + std::to_string(k.size[2]) + ") in;\n" + common_ + k.code;
    return ComposeGLSL(es, defines, body);
}

const GLProgram* ComputeShader::Program(int kernel) {
    // Program ids are valid only in the context generation that made them. Failures are forgotten
    // as well, so a new context tries them again.
    if (programGeneration_ != GfxContext::Generation()) {
        programs_.clear();
        failed_.clear();
        programGeneration_ = GfxContext::Generation();
    }
    // The key is the kernel index plus the enabled declared keywords: with A and B declared and
    // only B on, kernel 0 gives "0 B". Walking them in declaration order gives one set one key,
    // whether a keyword comes from this shader or the globals.
    std::string key = std::to_string(kernel);
    for (const auto& d : declaredKeywords_)
        if (keywords_.count(d) || Globals::Keywords().count(d)) key += " " + d;
    auto it = programs_.find(key);
    if (it != programs_.end()) return it->second.get();
    // A variant that failed is neither compiled nor logged again at each dispatch.
    if (failed_.count(key)) return nullptr;
    std::set<std::string> enabled = keywords_;
    // Undeclared globals may enter this set without harm to the key, because KernelSource filters
    // by the same declared list.
    enabled.insert(Globals::Keywords().begin(), Globals::Keywords().end());
    std::string error;
    auto prog = GLProgram::Build({{GL_COMPUTE_SHADER, KernelSource(kernel, ContextIsES(), enabled)}}, error);
    if (!prog) {
        Log::Error("Compute kernel \"" + name_ + "/" + KernelName(kernel) + "\" does not compile: " + error);
        failed_.insert(key);
        return nullptr;
    }
    programs_[key] = prog;
    return prog.get();
}

bool ComputeShader::Dispatch(int kernel, int gx, int gy, int gz) {
    if (WorkDescription::Active()) { // what the kernels write is not followed
        WorkDescription::Fail();
        return false;
    }
    if (kernel < 0 || kernel >= KernelCount() || !GfxContext::Current()) {
        Log::Error("Compute shader \"" + name_ + "\": dispatch of an unknown kernel " + std::to_string(kernel));
        return false;
    }
    // Tested before Program, so an empty dispatch compiles nothing and counts as success.
    if (gx <= 0 || gy <= 0 || gz <= 0) return true; // nothing to run
    const GLProgram* prog = Program(kernel);
    if (!prog) return false;
    glUseProgram(prog->Id());
    const PropertyBlock& kp = kernels_[static_cast<size_t>(kernel)].params;
    BindProgramUniforms(
        *prog,
        [&](const std::string& n) -> const PropertyValue* {
            // A value set on the kernel hides a shader or global value of the same name for this
            // kernel only.
            if (auto v = kp.Find(n)) return v;
            if (auto v = params_.Find(n)) return v;
            return Globals::Properties().Find(n);
        },
        nullptr);
    glDispatchCompute(static_cast<GLuint>(gx), static_cast<GLuint>(gy), static_cast<GLuint>(gz));
    // Covers every kind of later access, so the next dispatch, draw or copy needs no barrier of
    // its own for these writes.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    return true;
}

} // namespace Engine
