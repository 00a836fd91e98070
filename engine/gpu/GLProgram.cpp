#include "engine/gpu/GLProgram.h"

#include "engine/app/Redraw.h"
#include "engine/gpu/ComputeBuffer.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>

namespace Engine {

bool ContextIsES() { return GfxContext::Current() && GfxContext::Current()->IsES(); }

std::string ComposeGLSL(bool es, const std::vector<std::string>& defines, const std::string& body) {
    std::string s;
    if (es) {
        s = "#version 310 es\n"
            "precision highp float;\nprecision highp int;\n"
            "precision highp sampler2D;\nprecision highp sampler3D;\nprecision highp sampler2DArray;\n"
            "precision highp image2D;\nprecision highp image3D;\nprecision highp image2DArray;\n";
    } else {
        s = "#version 430 core\n";
    }
    for (const auto& d : defines) s += "#define " + d + " 1\n";
    s += body;
    return s;
}

namespace {
GLuint CompileStage(GLenum stage, const std::string& source, std::string& error) {
    GLuint sh = glCreateShader(stage);
    const char* src = source.c_str();
    glShaderSource(sh, 1, &src, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(sh, GL_INFO_LOG_LENGTH, &len);
        std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(sh, len, nullptr, log.data());
        error += log;
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

struct DefaultTextures {
    unsigned generation = 0;
    GLuint tex2D = 0, tex3D = 0, texArray = 0, cube = 0;
};
DefaultTextures g_defaults;

GLuint DefaultTexture(GLenum samplerType) {
    if (g_defaults.generation != GfxContext::Generation()) {
        g_defaults = {};
        g_defaults.generation = GfxContext::Generation();
        const std::uint8_t zero[4] = {0, 0, 0, 0};
        glGenTextures(1, &g_defaults.tex2D);
        glBindTexture(GL_TEXTURE_2D, g_defaults.tex2D);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 1, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, zero);
        glGenTextures(1, &g_defaults.tex3D);
        glBindTexture(GL_TEXTURE_3D, g_defaults.tex3D);
        glTexStorage3D(GL_TEXTURE_3D, 1, GL_RGBA8, 1, 1, 1);
        glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, zero);
        glGenTextures(1, &g_defaults.texArray);
        glBindTexture(GL_TEXTURE_2D_ARRAY, g_defaults.texArray);
        glTexStorage3D(GL_TEXTURE_2D_ARRAY, 1, GL_RGBA8, 1, 1, 1);
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, zero);
        glGenTextures(1, &g_defaults.cube);
        glBindTexture(GL_TEXTURE_CUBE_MAP, g_defaults.cube);
        glTexStorage2D(GL_TEXTURE_CUBE_MAP, 1, GL_RGBA8, 1, 1);
        for (GLenum face = 0; face < 6; ++face)
            glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, zero);
    }
    if (samplerType == GL_SAMPLER_3D) return g_defaults.tex3D;
    if (samplerType == GL_SAMPLER_2D_ARRAY) return g_defaults.texArray;
    if (samplerType == GL_SAMPLER_CUBE) return g_defaults.cube;
    return g_defaults.tex2D;
}

GLenum SamplerTarget(GLenum type) {
    switch (type) {
    case GL_SAMPLER_3D: return GL_TEXTURE_3D;
    case GL_SAMPLER_2D_ARRAY: return GL_TEXTURE_2D_ARRAY;
    case GL_SAMPLER_CUBE: return GL_TEXTURE_CUBE_MAP;
    default: return GL_TEXTURE_2D;
    }
}

bool IsSampler(GLenum t) {
    return t == GL_SAMPLER_2D || t == GL_SAMPLER_3D || t == GL_SAMPLER_2D_ARRAY || t == GL_SAMPLER_CUBE ||
           t == GL_INT_SAMPLER_2D || t == GL_UNSIGNED_INT_SAMPLER_2D;
}

bool IsImage(GLenum t) {
    return t == GL_IMAGE_2D || t == GL_IMAGE_3D || t == GL_IMAGE_2D_ARRAY || t == GL_INT_IMAGE_2D ||
           t == GL_UNSIGNED_INT_IMAGE_2D || t == GL_INT_IMAGE_3D || t == GL_UNSIGNED_INT_IMAGE_3D;
}
} // namespace

bool IsImageUniform(GLenum type) { return IsImage(type); }

std::shared_ptr<GLProgram> GLProgram::Build(const std::vector<std::pair<GLenum, std::string>>& stages,
                                            std::string& error) {
    std::vector<GLuint> shaders;
    bool ok = true;
    for (const auto& [stage, src] : stages) {
        GLuint sh = CompileStage(stage, src, error);
        if (!sh) {
            ok = false;
            break;
        }
        shaders.push_back(sh);
    }
    if (!ok) {
        for (GLuint s : shaders) glDeleteShader(s);
        return nullptr;
    }
    GLuint prog = glCreateProgram();
    for (GLuint s : shaders) glAttachShader(prog, s);
    glLinkProgram(prog);
    for (GLuint s : shaders) {
        glDetachShader(prog, s);
        glDeleteShader(s);
    }
    GLint linked = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &linked);
    if (!linked) {
        GLint len = 0;
        glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
        std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetProgramInfoLog(prog, len, nullptr, log.data());
        error += log;
        glDeleteProgram(prog);
        return nullptr;
    }
    std::shared_ptr<GLProgram> p(new GLProgram());
    p->id_ = prog;
    p->generation_ = GfxContext::Generation();
    p->Reflect();
    return p;
}

GLProgram::~GLProgram() {
    if (id_ && generation_ == GfxContext::Generation() && GfxContext::Current()) glDeleteProgram(id_);
}

void GLProgram::Reflect() {
    GLint count = 0;
    glGetProgramiv(id_, GL_ACTIVE_UNIFORMS, &count);
    GLint maxLen = 0;
    glGetProgramiv(id_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLen);
    std::vector<char> buf(static_cast<size_t>(std::max(maxLen, 1)) + 1);
    for (GLint i = 0; i < count; ++i) {
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(id_, static_cast<GLuint>(i), static_cast<GLsizei>(buf.size()), &len, &size, &type,
                           buf.data());
        std::string name(buf.data(), static_cast<size_t>(len));
        UniformInfo u;
        u.location = glGetUniformLocation(id_, name.c_str());
        if (u.location < 0) continue; // a member of a block
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) name.resize(name.size() - 3);
        u.name = name;
        u.type = type;
        u.size = size;
        if (IsImage(type)) glGetUniformiv(id_, u.location, &u.unit);
        uniforms_.push_back(u);
    }
    GLint blocks = 0;
    glGetProgramInterfaceiv(id_, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &blocks);
    for (GLint i = 0; i < blocks; ++i) {
        GLsizei len = 0;
        char name[256];
        glGetProgramResourceName(id_, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), sizeof(name), &len, name);
        const GLenum prop = GL_BUFFER_BINDING;
        GLint binding = 0;
        glGetProgramResourceiv(id_, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), 1, &prop, 1, nullptr, &binding);
        blocks_.push_back({std::string(name, static_cast<size_t>(len)), binding});
    }
}

const UniformInfo* GLProgram::FindUniform(const std::string& name) const {
    for (const auto& u : uniforms_)
        if (u.name == name) return &u;
    return nullptr;
}

void GLProgram::WorkGroupSize(int out[3]) const {
    GLint v[3] = {1, 1, 1};
    glGetProgramiv(id_, GL_COMPUTE_WORK_GROUP_SIZE, v);
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}

void BindProgramUniforms(const GLProgram& program, const PropertyLookup& lookup, const SampleHook& hook) {
    // Samplers first: resolving a texture (a multisample resolve, a feedback copy, a new scratch
    // texture) may bind textures itself, so every unit is bound only after all are resolved.
    struct Bound {
        GLint location;
        GLenum target;
        GLuint name;
    };
    std::vector<Bound> samplers;
    for (const auto& u : program.Uniforms()) {
        if (!IsSampler(u.type)) continue;
        const PropertyValue* v = lookup(u.name);
        GLuint name = 0;
        const GLenum target = SamplerTarget(u.type);
        if (v) {
            if (auto t = std::get_if<std::shared_ptr<Texture>>(v); t && *t && (*t)->GLTarget() == target)
                name = hook ? hook(u.name, **t) : (*t)->SampleName();
        }
        if (!name) name = DefaultTexture(u.type);
        samplers.push_back({u.location, target, name});
    }
    for (size_t unit = 0; unit < samplers.size(); ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(samplers[unit].target, samplers[unit].name);
        glUniform1i(samplers[unit].location, static_cast<GLint>(unit));
    }
    for (const auto& u : program.Uniforms()) {
        const PropertyValue* v = lookup(u.name);
        const GLint loc = u.location;
        if (IsSampler(u.type)) continue;
        if (IsImage(u.type)) {
            if (v) {
                if (auto t = std::get_if<std::shared_ptr<Texture>>(v); t && *t) {
                    Texture& tex = **t;
                    if (auto* rt = dynamic_cast<RenderTexture*>(&tex)) { // stores may write it
                        rt->MarkDirty();
                        Redraw::Request(static_cast<const Texture*>(rt));
                    }
                    const GLboolean layered = tex.Dimension() == TextureDimension::Tex2D ? GL_FALSE : GL_TRUE;
                    glBindImageTexture(static_cast<GLuint>(u.unit), tex.SampleName(), 0, layered, 0, GL_READ_WRITE,
                                       FormatInfo(tex.Format()).internalFormat);
                }
            }
            continue;
        }
        switch (u.type) {
        case GL_FLOAT: {
            if (u.size > 1) {
                std::vector<float> arr(static_cast<size_t>(u.size), 0.0f);
                if (v) {
                    if (auto a = std::get_if<std::vector<float>>(v))
                        std::copy_n(a->begin(), std::min(a->size(), arr.size()), arr.begin());
                }
                glUniform1fv(loc, u.size, arr.data());
                break;
            }
            float f = 0.0f;
            if (v) {
                if (auto x = std::get_if<float>(v)) f = *x;
                else if (auto i = std::get_if<int>(v)) f = static_cast<float>(*i);
                else if (auto x4 = std::get_if<glm::vec4>(v)) f = x4->x;
                else if (auto a = std::get_if<std::vector<float>>(v); a && !a->empty()) f = (*a)[0];
            }
            glUniform1f(loc, f);
            break;
        }
        case GL_INT:
        case GL_BOOL:
        case GL_UNSIGNED_INT: {
            int i = 0;
            if (v) {
                if (auto x = std::get_if<int>(v)) i = *x;
                else if (auto f = std::get_if<float>(v)) i = static_cast<int>(*f); // truncates, as the model does
            }
            if (u.type == GL_UNSIGNED_INT) glUniform1ui(loc, static_cast<GLuint>(std::max(i, 0)));
            else glUniform1i(loc, i);
            break;
        }
        case GL_INT_VEC2:
        case GL_INT_VEC4: {
            glm::vec4 x(0.0f);
            if (v) {
                if (auto p = std::get_if<glm::vec4>(v)) x = *p;
            }
            if (u.type == GL_INT_VEC2) glUniform2i(loc, static_cast<int>(x.x), static_cast<int>(x.y));
            else
                glUniform4i(loc, static_cast<int>(x.x), static_cast<int>(x.y), static_cast<int>(x.z),
                            static_cast<int>(x.w));
            break;
        }
        case GL_FLOAT_VEC2:
        case GL_FLOAT_VEC3:
        case GL_FLOAT_VEC4: {
            const int n = u.type == GL_FLOAT_VEC2 ? 2 : u.type == GL_FLOAT_VEC3 ? 3 : 4;
            std::vector<glm::vec4> arr(static_cast<size_t>(u.size), glm::vec4(0.0f));
            if (v) {
                if (auto p = std::get_if<glm::vec4>(v)) arr[0] = *p;
                else if (auto a = std::get_if<std::vector<glm::vec4>>(v))
                    std::copy_n(a->begin(), std::min(a->size(), arr.size()), arr.begin());
                else if (auto f = std::get_if<float>(v)) arr[0] = glm::vec4(*f, 0, 0, 0);
            }
            if (n == 4) {
                glUniform4fv(loc, u.size, glm::value_ptr(arr[0]));
            } else {
                std::vector<float> packed;
                for (const auto& e : arr)
                    for (int c = 0; c < n; ++c) packed.push_back(e[c]);
                if (n == 2) glUniform2fv(loc, u.size, packed.data());
                else glUniform3fv(loc, u.size, packed.data());
            }
            break;
        }
        case GL_FLOAT_MAT4: {
            glm::mat4 m(1.0f);
            if (v) {
                if (auto p = std::get_if<glm::mat4>(v)) m = *p;
            }
            glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m));
            break;
        }
        case GL_FLOAT_MAT3: {
            glm::mat3 m(1.0f);
            if (v) {
                if (auto p = std::get_if<glm::mat4>(v)) m = glm::mat3(*p);
            }
            glUniformMatrix3fv(loc, 1, GL_FALSE, glm::value_ptr(m));
            break;
        }
        default: break;
        }
    }
    glActiveTexture(GL_TEXTURE0);
    for (const auto& b : program.Blocks()) {
        std::string base = b.name;
        bool counter = false;
        if (base.size() > 8 && base.compare(base.size() - 8, 8, "_Counter") == 0) {
            base.resize(base.size() - 8);
            counter = true;
        }
        const PropertyValue* v = lookup(base);
        if (!v) continue;
        auto buf = std::get_if<std::shared_ptr<ComputeBuffer>>(v);
        if (!buf || !*buf) continue;
        const GLuint name = counter ? (*buf)->GLCounterName() : (*buf)->GLName();
        if (name) glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(b.binding), name);
    }
}

} // namespace Engine
