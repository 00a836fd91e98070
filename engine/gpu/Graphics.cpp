#include "engine/gpu/Graphics.h"

#include "engine/app/Redraw.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Globals.h"
#include "engine/gpu/HeldClears.h"
#include "engine/gpu/WorkDescription.h"
#include "engine/log/Log.h"
#include "engine/mesh/Mesh.h"

#include <functional>
#include <map>
#include <string_view>

namespace Engine {

namespace {
struct DeviceState {
    unsigned generation = 0;
    std::shared_ptr<RenderTexture> target;
    int slice = 0;
    glm::mat4 view{1.0f}, proj{1.0f};
    GLuint emptyVao = 0;
    int feedbackCopies = 0;
    std::optional<glm::ivec4> area; // the part of the target the current blit draws (all its areas' bounds)
    std::vector<glm::ivec4> areas;  // the current blit's areas, when it draws more than one
    long long draws = 0;
    long long barriers = 0;
    long long keptDraws = 0;
    std::map<std::string, std::shared_ptr<RenderTexture>> scratch;
    std::shared_ptr<Shader> copyShader;
    int textureBarrier = -1; // per context: 1 when a texture barrier is available
    int targetFetch = -1;    // per context: 1 when passes may read their target's pixel (fetch)
    int areaDraws = -1;      // per context: 1 when one draw may give each area its own scissor
};

DeviceState& State() {
    static DeviceState s;
    if (s.generation != GfxContext::Generation()) {
        s.target.reset();
        s.emptyVao = 0;
        s.scratch.clear();
        s.copyShader.reset();
        s.textureBarrier = -1;
        s.targetFetch = -1;
        s.areaDraws = -1;
        s.generation = GfxContext::Generation();
    }
    return s;
}

std::shared_ptr<Shader> CopyShader() {
    auto& s = State();
    if (!s.copyShader)
        s.copyShader = Shader::FromSource("Hidden/Copy", "#pass 0\n#fragment\nuniform sampler2D _MainTex;\n"
                                                         "void main() { qv_FragColor = texture(_MainTex, v_uv); }\n");
    return s.copyShader;
}

bool CanCopyImage() {
    const int v = epoxy_gl_version();
    return ContextIsES() ? v >= 32 : v >= 43;
}

// A 2D scratch texture with the size and format of `like` (per key, reused).
std::shared_ptr<RenderTexture> Scratch(const std::string& purpose, int w, int h, int depth, TextureDimension dim,
                                       TextureFormat fmt) {
    auto& s = State();
    const std::string key = purpose + std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(depth) +
                            ToString(fmt) + std::to_string(static_cast<int>(dim));
    auto it = s.scratch.find(key);
    if (it != s.scratch.end() && it->second.use_count() == 1) return it->second;
    RenderTextureDesc d;
    d.width = w;
    d.height = h;
    d.volumeDepth = depth;
    d.dimension = dim;
    d.format = fmt;
    auto rt = RenderTexture::Create(d);
    if (rt) {
        rt->SetName("scratch");
        s.scratch[key] = rt;
    }
    return rt;
}

// Copies `depth` slices starting at srcSlice of src into dst (slice dstSlice), same size; with
// `region` (x, y, w, h) only that part of each slice.
void CopyTexels(Texture& src, int srcSlice, Texture& dst, int dstSlice, int depth,
                const std::optional<glm::ivec4>& region = std::nullopt) {
    const GLuint srcName = src.SampleName();
    if (auto* rt = dynamic_cast<RenderTexture*>(&dst)) {
        rt->RunHeldClear(); // a part copied keeps the cleared rest
        rt->MarkDirty();
        Redraw::Request(static_cast<const Texture*>(rt));
    }
    const glm::ivec4 r = region ? *region : glm::ivec4(0, 0, src.Width(), src.Height());
    if (CanCopyImage()) {
        glCopyImageSubData(srcName, src.GLTarget(), 0, r.x, r.y, srcSlice, dst.GLName(), dst.GLTarget(), 0, r.x, r.y,
                           dstSlice, r.z, r.w, depth);
        return;
    }
    // GLES 3.1: through a framebuffer blit, one slice at a time.
    GLint prevRead = 0, prevDraw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevDraw);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    for (int i = 0; i < depth; ++i) {
        BindReadFramebuffer(src, srcSlice + i);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        if (dst.Dimension() == TextureDimension::Tex2D)
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, dst.GLName(), 0);
        else glFramebufferTextureLayer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, dst.GLName(), 0, dstSlice + i);
        glBlitFramebuffer(r.x, r.y, r.x + r.z, r.y + r.w, r.x, r.y, r.x + r.z, r.y + r.w, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    glDeleteFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, prevRead);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, prevDraw);
}

void BindTarget() {
    auto& s = State();
    if (s.target) {
        s.target->DrawFramebuffer(s.slice);
    } else {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    }
}

int StateNumber(const StateValue& v, const Material& m) {
    if (v.property.empty()) return v.value;
    if (m.HasProperty(v.property)) return m.GetInt(v.property, v.value);
    return Globals::Properties().GetInt(v.property, v.value);
}

void ApplyState(const PassState& st, const Material& m) {
    if (st.blend) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(BlendFactorToGL(StateNumber(st.src, m)), BlendFactorToGL(StateNumber(st.dst, m)),
                            BlendFactorToGL(StateNumber(st.srcAlpha, m)), BlendFactorToGL(StateNumber(st.dstAlpha, m)));
        glBlendEquation(st.blendOp);
    } else {
        glDisable(GL_BLEND);
    }
    const GLenum cmp = CompareToGL(StateNumber(st.ztest, m));
    if (cmp == GL_ALWAYS && !st.zwrite) {
        glDisable(GL_DEPTH_TEST);
    } else {
        if (auto& target = State().target) target->EnsureDepth();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(cmp);
    }
    glDepthMask(st.zwrite ? GL_TRUE : GL_FALSE);
    if (st.cull == 0) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(st.cull == 1 ? GL_FRONT : GL_BACK);
    }
    glColorMask(st.colorMask[0], st.colorMask[1], st.colorMask[2], st.colorMask[3]);
}

// Whether a texture barrier orders a draw's reads of its own target after the earlier draws.
bool HasTextureBarrier() {
    auto& s = State();
    if (s.textureBarrier < 0)
        s.textureBarrier = ContextIsES()
                               ? epoxy_has_gl_extension("GL_NV_texture_barrier")
                               : epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_texture_barrier") ||
                                     epoxy_has_gl_extension("GL_NV_texture_barrier");
    return s.textureBarrier == 1;
}

void TextureBarrier() {
    if (!ContextIsES() && (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_texture_barrier")))
        glTextureBarrier();
    else glTextureBarrierNV();
}

// The feedback guard: sampling the texture being drawn into reads a copy instead, or the texture
// itself after a barrier when the pass reads it only at each fragment's own texel (`ownTexel`).
GLuint GuardedSample(const std::string& sampler, Texture& tex, const std::string& ownTexel) {
    auto& s = State();
    if (s.target && s.target->Samples() <= 1 && tex.GLName() == s.target->GLName()) {
        if (!ownTexel.empty() && sampler == ownTexel && s.target->Depth() == 1 && HasTextureBarrier()) {
            TextureBarrier();
            ++s.barriers;
            BindTarget();
            return tex.GLName();
        }
        auto copy = Scratch("feedback", tex.Width(), tex.Height(), tex.Depth(), tex.Dimension(), tex.Format());
        if (copy) {
            // A drawn area needs its own texels and the ring around them a filter may touch.
            std::optional<glm::ivec4> region;
            if (s.area) {
                const int x0 = std::max(0, s.area->x - 1), y0 = std::max(0, s.area->y - 1);
                const int x1 = std::min(tex.Width(), s.area->x + s.area->z + 1);
                const int y1 = std::min(tex.Height(), s.area->y + s.area->w + 1);
                if (x1 > x0 && y1 > y0) region = glm::ivec4(x0, y0, x1 - x0, y1 - y0);
            }
            CopyTexels(tex, 0, *copy, 0, tex.Depth(), region);
            ++s.feedbackCopies;
            BindTarget();
            return copy->GLName();
        }
    }
    const GLuint name = tex.SampleName();
    BindTarget(); // a resolve may have changed the framebuffer binding
    return name;
}

// A pass as a description or a content key records it: what the program reads, exactly, and how
// it writes. False for what neither follows: depth, buffers, image stores, a slice.
struct PassRecord {
    std::string name;
    std::vector<std::pair<std::string, const PropertyValue*>> uniforms;
    int state[8] = {};
    bool readsTarget = false;
    glm::ivec4 viewport{0};
};

bool RecordPass(const Shader& shader, int p, const std::set<std::string>& keywords, const GLProgram& prog,
                const Material& mat, const PropertyBlock* builtins, PassRecord& out) {
    const PassState& st = shader.Pass(p).state;
    if (st.zwrite || StateNumber(st.ztest, mat) != 8) return false;
    out.name = shader.Name() + "#" + std::to_string(p);
    for (const auto& k : keywords) out.name += " " + k;
    if (!prog.Blocks().empty()) return false;
    out.uniforms.clear();
    for (const auto& u : prog.Uniforms()) {
        if (IsImageUniform(u.type)) return false;
        const PropertyValue* v = builtins ? builtins->Find(u.name) : nullptr;
        if (!v) v = mat.Properties().Find(u.name);
        if (!v) v = Globals::Properties().Find(u.name);
        out.uniforms.emplace_back(u.name, v);
    }
    const bool masked = !(st.colorMask[0] && st.colorMask[1] && st.colorMask[2] && st.colorMask[3]);
    const int state[8] = {st.blend ? 1 : 0,
                          StateNumber(st.src, mat),
                          StateNumber(st.dst, mat),
                          StateNumber(st.srcAlpha, mat),
                          StateNumber(st.dstAlpha, mat),
                          st.separateAlpha ? 1 : 0,
                          static_cast<int>(st.blendOp),
                          (st.colorMask[0] ? 1 : 0) | (st.colorMask[1] ? 2 : 0) | (st.colorMask[2] ? 4 : 0) |
                              (st.colorMask[3] ? 8 : 0)};
    std::copy(state, state + 8, out.state);
    out.readsTarget = st.blend || masked || st.fetch;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    out.viewport = glm::ivec4(viewport[0], viewport[1], viewport[2], viewport[3]);
    return State().slice == 0;
}

void DescribePass(const Shader& shader, int p, const std::set<std::string>& keywords, const GLProgram& prog,
                  const Material& mat, const PropertyBlock* builtins) {
    PassRecord r;
    if (!RecordPass(shader, p, keywords, prog, mat, builtins, r)) return WorkDescription::Fail();
    // Disjoint areas drawn at once give the pixels of one draw over each.
    auto& s = State();
    if (s.areas.empty())
        return WorkDescription::Draw(r.name, s.target, r.uniforms, r.state, r.readsTarget, r.viewport, s.area);
    for (const auto& a : s.areas)
        WorkDescription::Draw(r.name, s.target, r.uniforms, r.state, r.readsTarget, r.viewport, a);
}

// The bytes a content key is the hash of.
class KeyText {
public:
    template <typename T>
    void Put(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        text_.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void PutText(const std::string& t) {
        Put(t.size());
        text_ += t;
    }
    void PutKey(const ContentKey& k) {
        Put(k.a);
        Put(k.b);
    }
    // A texture by its pixels and how it is sampled; false for one whose pixels have no key.
    bool PutTexture(const std::shared_ptr<Texture>& tex) {
        if (!tex) {
            PutText("none");
            return true;
        }
        auto* rt = dynamic_cast<RenderTexture*>(tex.get());
        const auto content = rt && rt->Depth() == 1 && rt->Samples() <= 1 ? rt->Content() : std::nullopt;
        if (!content) return false;
        PutKey(*content);
        Put(rt->Width());
        Put(rt->Height());
        Put(rt->Format());
        Put(rt->GetFilterMode());
        Put(rt->GetWrapMode());
        return true;
    }
    bool PutValue(const PropertyValue* v) {
        if (!v) {
            PutText("default");
            return true;
        }
        Put(v->index());
        return std::visit(
            [this](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::shared_ptr<Texture>>) return PutTexture(x);
                else if constexpr (std::is_same_v<T, std::vector<float>> || std::is_same_v<T, std::vector<glm::vec4>>) {
                    Put(x.size());
                    text_.append(reinterpret_cast<const char*>(x.data()), x.size() * sizeof(x[0]));
                    return true;
                } else if constexpr (std::is_trivially_copyable_v<T>) {
                    Put(x);
                    return true;
                } else return false; // a buffer
            },
            *v);
    }
    ContentKey Key() const {
        std::uint64_t fnv = 1469598103934665603ull;
        for (unsigned char c : text_) fnv = (fnv ^ c) * 1099511628211ull;
        return {fnv, std::hash<std::string_view>{}(text_)};
    }

private:
    std::string text_;
};

ContentKey ClearKey(const glm::vec4& colour) {
    KeyText k;
    k.PutText("clear");
    k.Put(colour);
    return k.Key();
}

// `areas`: the built-in full-screen passes take the program that gives each instance of the
// triangle its own viewport, and so its own scissor (Graphics::BlitAreas).
void RunPasses(const Material& mat, int pass, const PropertyBlock* builtins,
               const std::function<void(const ShaderPass&)>& draw, bool areas = false) {
    const Shader* shader = mat.GetShader().get();
    if (!shader) return;
    std::set<std::string> keywords = mat.Keywords();
    keywords.insert(Globals::Keywords().begin(), Globals::Keywords().end());
    const int first = pass < 0 ? 0 : pass;
    const int last = pass < 0 ? shader->PassCount() - 1 : pass;
    if (pass >= shader->PassCount()) {
        Log::Once(LogType::Error, "Shader \"" + shader->Name() + "\" has no pass " + std::to_string(pass));
        return;
    }
    for (int p = first; p <= last; ++p) {
        const GLProgram* prog = shader->Program(p, keywords, areas && shader->Pass(p).vertex.empty());
        if (!prog) continue;
        if (WorkDescription::Active()) {
            DescribePass(*shader, p, keywords, *prog, mat, builtins);
            continue;
        }
        glUseProgram(prog->Id());
        BindProgramUniforms(
            *prog,
            [&](const std::string& n) -> const PropertyValue* {
                if (builtins) {
                    if (auto v = builtins->Find(n)) return v;
                }
                if (auto v = mat.Properties().Find(n)) return v;
                return Globals::Properties().Find(n);
            },
            [&](const std::string& sampler, Texture& tex) {
                return GuardedSample(sampler, tex, shader->Pass(p).state.ownTexel);
            });
        ApplyState(shader->Pass(p).state, mat);
        draw(shader->Pass(p));
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
}

// The key of what a blit of `mat` leaves in the current target (its pixels so far, when they have
// a key, then each pass with everything it reads); none when a pass is not followed.
std::optional<ContentKey> DrawKey(const Material& mat, int pass, const PropertyBlock* builtins) {
    auto& s = State();
    const Shader* shader = mat.GetShader().get();
    const auto before = s.target ? s.target->Content() : std::nullopt;
    if (!shader || !before || s.target->Depth() != 1 || s.target->Samples() > 1 || pass >= shader->PassCount())
        return std::nullopt;
    std::set<std::string> keywords = mat.Keywords();
    keywords.insert(Globals::Keywords().begin(), Globals::Keywords().end());
    KeyText k;
    k.PutKey(*before);
    k.Put(s.area.has_value());
    if (s.area) k.Put(*s.area);
    for (const auto& a : s.areas) k.Put(a);
    const int first = pass < 0 ? 0 : pass;
    const int last = pass < 0 ? shader->PassCount() - 1 : pass;
    PassRecord r;
    for (int p = first; p <= last; ++p) {
        const GLProgram* prog = shader->Program(p, keywords);
        if (!prog || !RecordPass(*shader, p, keywords, *prog, mat, builtins, r)) return std::nullopt;
        k.PutText(r.name);
        for (const auto& [name, value] : r.uniforms) {
            k.PutText(name);
            if (!k.PutValue(value)) return std::nullopt;
        }
        k.Put(r.state);
        k.Put(r.viewport);
    }
    return k.Key();
}

void TargetSize(int& w, int& h) {
    auto& s = State();
    if (s.target) {
        w = s.target->Width();
        h = s.target->Height();
    } else if (GfxContext::Current()) {
        GfxContext::Current()->DrawableSize(w, h);
    } else {
        w = h = 0;
    }
}

void MarkTargetDrawn() {
    auto& s = State();
    if (!s.target) return;
    s.target->MarkDirty();
    Redraw::Request(static_cast<const Texture*>(s.target.get())); // a picture the window may show changed
}
} // namespace

void Graphics::SetRenderTarget(std::shared_ptr<RenderTexture> target, int slice) {
    auto& s = State();
    s.target = std::move(target);
    s.slice = s.target ? std::clamp(slice, 0, s.target->Depth() - 1) : 0;
    BindTarget();
    int w = 0, h = 0;
    TargetSize(w, h);
    glViewport(0, 0, w, h);
}

const std::shared_ptr<RenderTexture>& Graphics::CurrentTarget() { return State().target; }
int Graphics::CurrentSlice() { return State().slice; }

void Graphics::SetViewport(int x, int y, int w, int h) { glViewport(x, y, std::max(w, 0), std::max(h, 0)); }

void Graphics::ClearRenderTarget(bool clearDepth, bool clearColor, const glm::vec4& color, float depth) {
    auto& target = State().target;
    if (WorkDescription::Active()) {
        if (clearDepth || State().slice != 0) WorkDescription::Fail();
        else if (clearColor) WorkDescription::Clear(target, color);
        return;
    }
    // A target still holding this clear colour needs no clear (and no pass on a software rasterizer).
    if (clearColor && !clearDepth && target && target->ClearedTo() == color) return;
    const bool whole = clearColor && !clearDepth && target && target->Depth() == 1 && target->Samples() <= 1;
    // Over pixels whose making is known the clear waits: a frame that draws them again as they are
    // (the same draw over the same clear) keeps them instead.
    if (whole && target->Content() && HeldClears::Allowed()) {
        if (!target->ClearHeld()) HeldClears::Add(target);
        target->HoldClear(color, ClearKey(color));
        Redraw::Request(static_cast<const Texture*>(target.get()));
        return;
    }
    BindTarget();
    GLbitfield bits = 0;
    if (clearColor) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(color.r, color.g, color.b, color.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth) {
        if (target) {
            target->EnsureDepth();
            BindTarget();
        }
        glDepthMask(GL_TRUE);
        glClearDepthf(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    glDisable(GL_SCISSOR_TEST);
    if (bits) glClear(bits);
    MarkTargetDrawn();
    if (clearColor && target && target->Depth() == 1) target->MarkCleared(color); // one slice is all of it
    if (whole) target->SetContent(ClearKey(color));
}

void Graphics::SetViewProjectionMatrices(const glm::mat4& view, const glm::mat4& proj) {
    auto& s = State();
    s.view = view;
    s.proj = proj;
}

const glm::mat4& Graphics::ViewMatrix() { return State().view; }
const glm::mat4& Graphics::ProjectionMatrix() { return State().proj; }

namespace {
// Whether one draw may give each instance of the full-screen triangle its own viewport index.
bool HasAreaDraws() {
    auto& s = State();
    if (s.areaDraws < 0) {
        GLint viewports = 0;
        if (!ContextIsES()) glGetIntegerv(GL_MAX_VIEWPORTS, &viewports);
        s.areaDraws = !ContextIsES() && viewports >= Graphics::kAreasPerDraw &&
                              (epoxy_has_gl_extension("GL_ARB_shader_viewport_layer_array") ||
                               epoxy_has_gl_extension("GL_AMD_vertex_shader_viewport_index"))
                          ? 1
                          : 0;
    }
    return s.areaDraws == 1;
}

// A blit over the whole target (no areas), one scissored area, or several disjoint ones.
void BlitOver(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest,
              const Material* material, int pass, int srcSlice, int dstSlice, const std::vector<glm::ivec4>& areas) {
    if (!GfxContext::Current()) return;
    auto& s = State();
    std::optional<glm::ivec4> area;
    for (const auto& a : areas) {
        if (a.z <= 0 || a.w <= 0) continue;
        if (!area) {
            area = a;
            continue;
        }
        const glm::ivec2 lo = glm::min(glm::ivec2(*area), glm::ivec2(a));
        const glm::ivec2 hi = glm::max(glm::ivec2(area->x + area->z, area->y + area->w),
                                       glm::ivec2(a.x + a.z, a.y + a.w));
        area = glm::ivec4(lo, hi - lo);
    }
    if (!areas.empty() && !area) return; // nothing to draw
    std::shared_ptr<Texture> src = source;
    // A slice of an array or volume is sampled through a 2D copy, so every material sees a sampler2D.
    if (src && src->Dimension() != TextureDimension::Tex2D) {
        if (WorkDescription::Active()) return WorkDescription::Fail();
        auto copy = Scratch("slice", src->Width(), src->Height(), 1, TextureDimension::Tex2D, src->Format());
        if (!copy) return;
        CopyTexels(*src, std::clamp(srcSlice, 0, src->Depth() - 1), *copy, 0, 1);
        src = copy;
    }
    // Bound once the draw runs: a held clear may yet be dropped.
    s.target = dest;
    s.slice = s.target ? std::clamp(dstSlice, 0, s.target->Depth() - 1) : 0;
    int w = 0, h = 0;
    TargetSize(w, h);
    glViewport(0, 0, w, h);
    PropertyBlock builtins;
    if (src) {
        builtins.Set("_MainTex", src);
        builtins.Set("_MainTex_TexelSize",
                     glm::vec4(1.0f / src->Width(), 1.0f / src->Height(), src->Width(), src->Height()));
    }
    builtins.Set("qv_ObjectToWorld", glm::mat4(1.0f));
    builtins.Set("qv_MatrixV", s.view);
    builtins.Set("qv_MatrixP", s.proj);
    builtins.Set("qv_MatrixVP", s.proj * s.view);
    builtins.Set("qv_ScreenParams", glm::vec4(w, h, 1.0f + 1.0f / std::max(w, 1), 1.0f + 1.0f / std::max(h, 1)));
    Material copyMat(CopyShader());
    const Material& mat = material ? *material : copyMat;
    if (!s.emptyVao) glGenVertexArrays(1, &s.emptyVao);
    s.area = area;
    s.areas.clear();
    if (areas.size() > 1)
        for (const auto& a : areas)
            if (a.z > 0 && a.w > 0) s.areas.push_back(a);
    const auto key = WorkDescription::Active() ? std::nullopt : DrawKey(mat, material ? pass : 0, &builtins);
    if (key && dest && dest->ClearHeld() && dest->HeldBack() == key) {
        // The target still holds what this draw over that clear makes.
        dest->DropHeldClear();
        dest->MarkDirty();
        dest->SetContent(*key);
        s.area.reset();
        s.areas.clear();
        ++s.keptDraws;
        BindTarget(); // the destination is the current target, as after any blit
        return;
    }
    BindTarget();
    if (area) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(area->x, area->y, area->z, area->w);
    }
    const bool instanced = s.areas.size() > 1 && HasAreaDraws();
    RunPasses(
        mat, material ? pass : 0, &builtins,
        [&](const ShaderPass& p) {
            glBindVertexArray(s.emptyVao);
            if (s.areas.size() <= 1) {
                glDrawArrays(GL_TRIANGLES, 0, 3);
            } else if (instanced && p.vertex.empty()) {
                for (size_t first = 0; first < s.areas.size(); first += Graphics::kAreasPerDraw) {
                    const size_t count = std::min(s.areas.size() - first, static_cast<size_t>(Graphics::kAreasPerDraw));
                    for (size_t i = 0; i < count; ++i) {
                        const auto& a = s.areas[first + i];
                        glScissorIndexed(static_cast<GLuint>(i), a.x, a.y, a.z, a.w);
                    }
                    glDrawArraysInstanced(GL_TRIANGLES, 0, 3, static_cast<GLsizei>(count));
                }
            } else {
                for (const auto& a : s.areas) {
                    glScissor(a.x, a.y, a.z, a.w);
                    glDrawArrays(GL_TRIANGLES, 0, 3);
                }
            }
            ++s.draws;
        },
        instanced);
    if (area) glDisable(GL_SCISSOR_TEST);
    s.area.reset();
    s.areas.clear();
    if (!WorkDescription::Active()) MarkTargetDrawn();
    if (key && dest) dest->SetContent(*key);
}

} // namespace

void Graphics::Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest,
                    const Material* material, int pass, int srcSlice, int dstSlice,
                    const std::optional<glm::ivec4>& area) {
    BlitOver(source, dest, material, pass, srcSlice, dstSlice,
             area ? std::vector<glm::ivec4>{*area} : std::vector<glm::ivec4>{});
}

void Graphics::BlitAreas(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest,
                         const Material* material, int pass, const std::vector<glm::ivec4>& areas) {
    if (areas.empty()) return;
    BlitOver(source, dest, material, pass, 0, 0, areas);
}

void Graphics::CopyTexture(const std::shared_ptr<Texture>& src, int srcSlice, const std::shared_ptr<Texture>& dst,
                           int dstSlice) {
    if (!src || !dst || !GfxContext::Current()) return;
    auto dstRT = std::dynamic_pointer_cast<RenderTexture>(dst);
    const bool sameShape = src->Width() == dst->Width() && src->Height() == dst->Height() &&
                           FormatInfo(src->Format()).bytesPerPixel == FormatInfo(dst->Format()).bytesPerPixel &&
                           FormatInfo(src->Format()).isFloat == FormatInfo(dst->Format()).isFloat;
    const bool dstMultisampled = dstRT && dstRT->Samples() > 1;
    if (sameShape && !dstMultisampled) {
        if (WorkDescription::Active()) return WorkDescription::Copy(src, dst);
        // Texel copy: the current target and viewport stay as they were.
        CopyTexels(*src, std::clamp(srcSlice, 0, src->Depth() - 1), *dst, std::clamp(dstSlice, 0, dst->Depth() - 1), 1);
        BindTarget();
        auto* srcRT = dynamic_cast<RenderTexture*>(src.get());
        if (srcRT && dstRT && srcRT->Content() && src->Depth() == 1 && dst->Depth() == 1 && dstRT->Samples() <= 1 &&
            src->Format() == dst->Format())
            dstRT->SetContent(*srcRT->Content());
        return;
    }
    if (!dstRT) {
        Log::Once(LogType::Error, "CopyTexture: sizes or formats differ and the destination is not a render target");
        return;
    }
    Blit(src, dstRT, nullptr, -1, srcSlice, dstSlice);
}

void Graphics::DrawMesh(Mesh& mesh, const glm::mat4& matrix, const Material& material, int submesh, int pass) {
    if (!GfxContext::Current()) return;
    if (WorkDescription::Active()) return WorkDescription::Fail(); // a mesh's vertices are not followed
    auto& s = State();
    BindTarget();
    int w = 0, h = 0;
    TargetSize(w, h);
    PropertyBlock builtins;
    builtins.Set("qv_ObjectToWorld", matrix);
    builtins.Set("qv_MatrixV", s.view);
    builtins.Set("qv_MatrixP", s.proj);
    builtins.Set("qv_MatrixVP", s.proj * s.view);
    builtins.Set("qv_ScreenParams", glm::vec4(w, h, 1.0f + 1.0f / std::max(w, 1), 1.0f + 1.0f / std::max(h, 1)));
    RunPasses(material, pass, &builtins, [&](const ShaderPass&) {
        GLsizei count = 0;
        std::uintptr_t offset = 0;
        if (mesh.Bind(submesh, count, offset))
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(offset));
        ++s.draws;
    });
    glBindVertexArray(0);
    MarkTargetDrawn();
}

int Graphics::FeedbackCopies() { return State().feedbackCopies; }
void Graphics::Flush() { glFlush(); }

namespace {
bool& TargetFetchAllowed() {
    static bool allowed = true;
    return allowed;
}
} // namespace

void Graphics::AllowTargetFetch(bool allowed) { TargetFetchAllowed() = allowed; }

bool Graphics::HasTargetFetch() {
    if (!TargetFetchAllowed()) return false;
    auto& s = State();
    if (s.targetFetch < 0)
        s.targetFetch = GfxContext::Current() && epoxy_has_gl_extension("GL_EXT_shader_framebuffer_fetch") ? 1 : 0;
    return s.targetFetch == 1;
}

long long Graphics::DrawCount() { return State().draws; }
long long Graphics::TextureBarriers() { return State().barriers; }
long long Graphics::KeptDraws() { return State().keptDraws; }

void Graphics::ResetState() {
    auto& s = State();
    s.target.reset();
    s.scratch.clear();
}

} // namespace Engine
