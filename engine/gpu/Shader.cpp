#include "engine/gpu/Shader.h"

#include "engine/gpu/GfxContext.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <cstring>

namespace Engine {

namespace {
const char* kCopyShader = R"(#pass 0 copy
#fragment
uniform sampler2D _MainTex;
void main() { qv_FragColor = texture(_MainTex, v_uv); }
)";

std::map<std::string, std::shared_ptr<Shader>>& Cache() {
    static std::map<std::string, std::shared_ptr<Shader>> cache;
    return cache;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    std::string x;
    while (in >> x) w.push_back(x);
    return w;
}

// A state word: "[Name]" reads the value from material property Name, else one of `names`.
bool ParseNamedValue(const std::string& w, const std::map<std::string, int>& names, StateValue& out) {
    if (w.size() > 2 && w.front() == '[' && w.back() == ']') {
        out.property = w.substr(1, w.size() - 2);
        return true;
    }
    auto it = names.find(w);
    if (it == names.end()) return false;
    out.value = it->second;
    return true;
}

bool ParseFactor(const std::string& w, StateValue& out) {
    static const std::map<std::string, int> names = {{"Zero", 0},
                                                     {"One", 1},
                                                     {"DstColor", 2},
                                                     {"SrcColor", 3},
                                                     {"OneMinusDstColor", 4},
                                                     {"SrcAlpha", 5},
                                                     {"OneMinusSrcColor", 6},
                                                     {"DstAlpha", 7},
                                                     {"OneMinusDstAlpha", 8},
                                                     {"SrcAlphaSaturate", 9},
                                                     {"OneMinusSrcAlpha", 10}};
    return ParseNamedValue(w, names, out);
}

bool ParseCompare(const std::string& w, StateValue& out) {
    static const std::map<std::string, int> names = {{"Never", 1},   {"Less", 2},     {"Equal", 3},  {"LEqual", 4},
                                                     {"Greater", 5}, {"NotEqual", 6}, {"GEqual", 7}, {"Always", 8}};
    return ParseNamedValue(w, names, out);
}

bool ParseState(const std::string& line, PassState& st, std::string& error) {
    auto w = Words(line);
    if (w.empty()) return false;
    const std::string& k = w[0];
    if (k == "blend") {
        if (w.size() == 2 && w[1] == "off") {
            st.blend = false;
            return true;
        }
        if (w.size() != 3 && w.size() != 5) return false;
        st.blend = true;
        if (!ParseFactor(w[1], st.src) || !ParseFactor(w[2], st.dst)) return false;
        st.separateAlpha = w.size() == 5;
        if (st.separateAlpha) return ParseFactor(w[3], st.srcAlpha) && ParseFactor(w[4], st.dstAlpha);
        st.srcAlpha = st.src;
        st.dstAlpha = st.dst;
        return true;
    }
    if (k == "blendop" && w.size() == 2) {
        static const std::map<std::string, GLenum> ops = {{"add", GL_FUNC_ADD},
                                                          {"sub", GL_FUNC_SUBTRACT},
                                                          {"revsub", GL_FUNC_REVERSE_SUBTRACT},
                                                          {"min", GL_MIN},
                                                          {"max", GL_MAX}};
        auto it = ops.find(w[1]);
        if (it == ops.end()) return false;
        st.blendOp = it->second;
        return true;
    }
    if (k == "ztest" && w.size() == 2) return ParseCompare(w[1], st.ztest);
    if (k == "own_texel" && w.size() == 2) {
        st.ownTexel = w[1];
        return true;
    }
    if (k == "fetch" && w.size() == 1) {
        st.fetch = true;
        return true;
    }
    if (k == "zwrite" && w.size() == 2 && (w[1] == "on" || w[1] == "off")) {
        st.zwrite = w[1] == "on";
        return true;
    }
    if (k == "cull" && w.size() == 2) {
        if (w[1] == "off") st.cull = 0;
        else if (w[1] == "front") st.cull = 1;
        else if (w[1] == "back") st.cull = 2;
        else return false;
        return true;
    }
    if (k == "colormask" && w.size() == 2) {
        const std::string m = w[1];
        for (int i = 0; i < 4; ++i) st.colorMask[i] = false;
        if (m == "0") return true;
        for (char c : m) {
            if (c == 'R') st.colorMask[0] = true;
            else if (c == 'G') st.colorMask[1] = true;
            else if (c == 'B') st.colorMask[2] = true;
            else if (c == 'A') st.colorMask[3] = true;
            else return false;
        }
        return true;
    }
    error = "unknown state line: " + line;
    return false;
}

// Replaces #include lines with the file's text (one level deep is all the shaders use; deeper works too).
bool ExpandIncludes(const std::string& text, std::string& out, std::string& error, int depth = 0) {
    if (depth > 8) {
        error = "includes nested too deeply";
        return false;
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.rfind("#include", 0) == 0) {
            const size_t a = t.find('"'), b = t.rfind('"');
            if (a == std::string::npos || b <= a) {
                error = "bad include line: " + t;
                return false;
            }
            const std::string rel = t.substr(a + 1, b - a - 1);
            std::string inc;
            if (rel.find("..") != std::string::npos || !ReadResourceText("shaders/" + rel, inc)) {
                error = "cannot include " + rel;
                return false;
            }
            if (!ExpandIncludes(inc, out, error, depth + 1)) return false;
            continue;
        }
        out += line;
        out += '\n';
    }
    return true;
}
} // namespace

bool ExpandShaderIncludes(const std::string& text, std::string& out, std::string& error) {
    return ExpandIncludes(text, out, error);
}

GLenum BlendFactorToGL(int code) {
    switch (code) {
    case 0: return GL_ZERO;
    case 1: return GL_ONE;
    case 2: return GL_DST_COLOR;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_DST_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_COLOR;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_SRC_ALPHA_SATURATE;
    case 10: return GL_ONE_MINUS_SRC_ALPHA;
    default: return GL_ONE;
    }
}

GLenum CompareToGL(int code) {
    switch (code) {
    case 1: return GL_NEVER;
    case 2: return GL_LESS;
    case 3: return GL_EQUAL;
    case 4: return GL_LEQUAL;
    case 5: return GL_GREATER;
    case 6: return GL_NOTEQUAL;
    case 7: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

bool ReadResourceText(const std::string& relativePath, std::string& out) {
    auto file = Resources::Find(relativePath, {}); // refuses paths that leave the resources folder
    if (!file) return false;
    std::ifstream f(*file, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    out = s.str();
    return true;
}

std::string Shader::PathFor(const std::string& name) {
    std::string rel = name;
    if (rel.rfind("Quorvel/", 0) == 0) rel = rel.substr(8);
    if (rel.empty() || rel.find("..") != std::string::npos || rel.front() == '/' || rel.find('\\') != std::string::npos)
        return "";
    return "shaders/" + rel + ".shader";
}

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
    auto& cache = Cache();
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    std::string text, error;
    const std::string path = PathFor(name);
    std::shared_ptr<Shader> s(new Shader());
    s->name_ = name;
    bool ok = !path.empty() && ReadResourceText(path, text);
    if (!ok) error = path.empty() ? "the name leaves the shader folder" : "file not found (" + path + ")";
    if (ok) ok = s->Parse(text, error);
    if (!ok) {
        Log::Once(LogType::Error, "Shader \"" + name + "\": " + error + "; drawing with a copy instead");
        s = std::shared_ptr<Shader>(new Shader());
        s->name_ = name;
        s->fallback_ = true;
        std::string ignored;
        s->Parse(kCopyShader, ignored);
    }
    cache[name] = s;
    return s;
}

std::shared_ptr<Shader> Shader::FromSource(const std::string& name, const std::string& text) {
    std::shared_ptr<Shader> s(new Shader());
    s->name_ = name;
    std::string error;
    if (!s->Parse(text, error)) {
        Log::Error("Shader \"" + name + "\": " + error);
        return nullptr;
    }
    return s;
}

void Shader::ClearCache() { Cache().clear(); }

bool Shader::Parse(const std::string& raw, std::string& error) {
    std::string text;
    if (!ExpandIncludes(raw, text, error)) return false;
    std::istringstream in(text);
    std::string line;
    PassState defaults;
    enum class Section { Preamble, Common, Vertex, Fragment, PassHead } section = Section::Preamble;
    ShaderPass* pass = nullptr;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string t = Trim(line);
        auto directive = [&](const char* d) {
            const size_t n = std::strlen(d);
            return t.compare(0, n, d) == 0 && (t.size() == n || t[n] == ' ' || t[n] == '\t');
        };
        if (directive("#keywords")) {
            for (const auto& k : Words(t.substr(9))) keywords_.push_back(k);
            continue;
        }
        if (directive("#common")) {
            section = Section::Common;
            continue;
        }
        if (directive("#pass")) {
            passes_.emplace_back();
            pass = &passes_.back();
            pass->state = defaults;
            auto w = Words(t.substr(5));
            if (w.size() >= 2) pass->name = w[1];
            section = Section::PassHead;
            continue;
        }
        if (directive("#state")) {
            PassState& st = pass ? pass->state : defaults;
            if (!ParseState(t.substr(6), st, error)) {
                if (error.empty()) error = "bad state line " + std::to_string(lineNo) + ": " + t;
                return false;
            }
            continue;
        }
        if (directive("#vertex") || directive("#fragment")) {
            if (!pass) {
                error = "stage code before the first #pass (line " + std::to_string(lineNo) + ")";
                return false;
            }
            section = directive("#vertex") ? Section::Vertex : Section::Fragment;
            continue;
        }
        switch (section) {
        case Section::Common: common_ += line + "\n"; break;
        case Section::Vertex: pass->vertex += line + "\n"; break;
        case Section::Fragment: pass->fragment += line + "\n"; break;
        case Section::Preamble:
        case Section::PassHead:
            if (!t.empty() && t.rfind("//", 0) != 0) {
                error = "text outside a section (line " + std::to_string(lineNo) + ")";
                return false;
            }
            break;
        }
    }
    if (passes_.empty()) {
        error = "no #pass";
        return false;
    }
    for (size_t i = 0; i < passes_.size(); ++i) {
        if (passes_[i].fragment.empty()) {
            error = "pass " + std::to_string(i) + " has no #fragment";
            return false;
        }
    }
    return true;
}

int Shader::FindPass(const std::string& name) const {
    for (size_t i = 0; i < passes_.size(); ++i)
        if (passes_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string Shader::StageSource(int passIndex, GLenum stage, bool es, const std::set<std::string>& enabled,
                                bool areas) const {
    const ShaderPass& p = Pass(passIndex);
    std::vector<std::string> defines;
    for (const auto& k : keywords_)
        if (enabled.count(k)) defines.push_back(k);
    defines.push_back(stage == GL_VERTEX_SHADER ? "QV_VERTEX" : "QV_FRAGMENT");
    std::string body = "uniform mat4 qv_ObjectToWorld;\nuniform mat4 qv_MatrixV;\nuniform mat4 qv_MatrixP;\nuniform "
                       "mat4 qv_MatrixVP;\n"
                       "uniform vec4 qv_ScreenParams;\n";
    const bool fullScreen = p.vertex.empty();
    if (stage == GL_VERTEX_SHADER) {
        if (fullScreen) {
            if (areas)
                body = "#extension GL_ARB_shader_viewport_layer_array : enable\n"
                       "#extension GL_AMD_vertex_shader_viewport_index : enable\n" +
                       body;
            body += "out vec2 v_uv;\n" + common_ +
                    "void main() {\n"
                    "    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
                    "    v_uv = p;\n"
                    "    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n" +
                    (areas ? "    gl_ViewportIndex = gl_InstanceID;\n" : "") + "}\n";
        } else {
            body += "layout(location = 0) in vec3 qv_Vertex;\nlayout(location = 1) in vec3 qv_Normal;\n"
                    "layout(location = 2) in vec2 qv_UV;\nlayout(location = 3) in vec4 qv_Color;\n"
                    "layout(location = 4) in vec4 qv_Tangent;\n" +
                    common_ + p.vertex;
        }
    } else {
        if (p.state.fetch) body = "#extension GL_EXT_shader_framebuffer_fetch : require\n" + body;
        if (fullScreen) body += "in vec2 v_uv;\n";
        body += std::string("layout(location = 0) ") + (p.state.fetch ? "inout" : "out") + " vec4 qv_FragColor;\n" +
                common_ + p.fragment;
    }
    return ComposeGLSL(es, defines, body);
}

const GLProgram* Shader::Program(int passIndex, const std::set<std::string>& enabled, bool areas) const {
    if (passIndex < 0 || passIndex >= PassCount() || !GfxContext::Current()) return nullptr;
    if (programGeneration_ != GfxContext::Generation()) {
        programs_.clear();
        failed_.clear();
        programGeneration_ = GfxContext::Generation();
    }
    std::string key = std::to_string(passIndex) + (areas ? " areas" : "");
    for (const auto& k : keywords_)
        if (enabled.count(k)) key += " " + k;
    auto it = programs_.find(key);
    if (it != programs_.end()) return it->second.get();
    if (failed_.count(key)) return nullptr;
    const bool es = ContextIsES();
    std::string error;
    auto prog = GLProgram::Build({{GL_VERTEX_SHADER, StageSource(passIndex, GL_VERTEX_SHADER, es, enabled, areas)},
                                  {GL_FRAGMENT_SHADER, StageSource(passIndex, GL_FRAGMENT_SHADER, es, enabled, areas)}},
                                 error);
    if (!prog) {
        Log::Error("Shader \"" + name_ + "\" pass " + std::to_string(passIndex) + " does not compile: " + error);
        failed_.insert(key);
        return nullptr;
    }
    programs_[key] = prog;
    return prog.get();
}

} // namespace Engine
