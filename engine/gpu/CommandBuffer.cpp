#include "engine/gpu/CommandBuffer.h"

#include "engine/base/Check.h"
#include "engine/gpu/ComputeBuffer.h"
#include "engine/gpu/ComputeShader.h"
#include "engine/gpu/GL.h"
#include "engine/gpu/Globals.h"
#include "engine/gpu/Graphics.h"
#include "engine/gpu/HeldClears.h"
#include "engine/gpu/TempTargets.h"
#include "engine/log/Log.h"
#include "engine/mesh/Mesh.h"

#include <algorithm>
#include <exception>
#include <sstream>

namespace Engine {

RenderTargetIdentifier RenderTargetIdentifier::BackBuffer() {
    RenderTargetIdentifier id;
    id.kind_ = Kind::BackBuffer;
    return id;
}

std::string RenderTargetIdentifier::Label() const {
    switch (kind_) {
    case Kind::None: return "none";
    case Kind::Texture: return texture_->Label();
    case Kind::Name: return name_;
    case Kind::BackBuffer: return "backbuffer";
    }
    return "?";
}

std::shared_ptr<Texture> RenderTargetIdentifier::Resolve() const {
    if (kind_ == Kind::Texture) return texture_;
    if (kind_ == Kind::Name) {
        if (auto t = TempTargets::Find(name_)) return t;
        return Globals::Properties().GetTexture(name_);
    }
    return nullptr;
}

bool RenderTargetIdentifier::operator==(const RenderTargetIdentifier& o) const {
    return kind_ == o.kind_ && texture_ == o.texture_ && name_ == o.name_;
}

namespace {
std::string Vec(const glm::vec4& v) {
    std::ostringstream s;
    s << "(" << v.x << "," << v.y << "," << v.z << "," << v.w << ")";
    return s.str();
}

std::shared_ptr<RenderTexture> ResolveTarget(const RenderTargetIdentifier& id, bool& ok) {
    ok = true;
    if (id.IsBackBuffer()) return nullptr;
    auto rt = std::dynamic_pointer_cast<RenderTexture>(id.Resolve());
    if (!rt) {
        ok = false;
        Log::Once(LogType::Error, "command buffer: render target \"" + id.Label() + "\" is not available");
    }
    return rt;
}
} // namespace

CommandBuffer::CommandBuffer(std::string name) : name_(std::move(name)) {}

void CommandBuffer::Clear() {
    commands_.clear();
    if (held_.carried) held_.placed = false; // it goes where the next recording needs it
    else held_ = {};
    recordedTarget_ = {};
    viewportSet_ = false;
    tempNames_.clear();
}

void CommandBuffer::Add(std::string text, std::function<std::string()> run) {
    commands_.push_back({std::move(text), std::move(run)});
}

void CommandBuffer::Hold(std::shared_ptr<Texture> target, std::function<void()> record) {
    RecordHeld();
    held_ = {{std::move(target)}, std::move(record)};
}

void CommandBuffer::HeldSamples(std::shared_ptr<Texture> texture) {
    if (held_.record && texture && std::find(held_.uses.begin(), held_.uses.end(), texture) == held_.uses.end())
        held_.uses.push_back(std::move(texture));
}

void CommandBuffer::HeldRunsHere() {
    if (!held_.record) return;
    // A viewport or an unknown target would not be restored after it: then it goes at the end.
    held_.placed = !viewportSet_ && !recordedTarget_.IsNone();
    held_.at = commands_.size();
    held_.restore = recordedTarget_;
}

void CommandBuffer::CarryHeld() {
    if (held_.record) held_.carried = true;
}

void CommandBuffer::RecordHeld() {
    if (!held_.record) return;
    Held held = std::move(held_);
    held_ = {};
    const size_t end = commands_.size();
    const RenderTargetIdentifier current = recordedTarget_;
    const bool viewport = viewportSet_;
    if (held.carried) {
        // Recorded into a later recording where it is needed: what is bound when it runs (this
        // recording's commands may draw into whatever is bound) is bound again after it.
        struct Bound {
            std::shared_ptr<RenderTexture> target;
            int slice = 0;
            GLint viewport[4] = {0, 0, 0, 0};
        };
        auto bound = std::make_shared<Bound>();
        Add("KeepBound", [bound] {
            bound->target = Graphics::CurrentTarget();
            bound->slice = Graphics::CurrentSlice();
            glGetIntegerv(GL_VIEWPORT, bound->viewport);
            return std::string("KeepBound");
        });
        held.record();
        Add("RestoreBound", [bound] {
            Graphics::SetRenderTarget(bound->target, bound->slice);
            Graphics::SetViewport(bound->viewport[0], bound->viewport[1], bound->viewport[2], bound->viewport[3]);
            bound->target.reset();
            return std::string("RestoreBound");
        });
        recordedTarget_ = current;
        viewportSet_ = viewport;
        return;
    }
    held.record();
    if (!held.placed || held.at >= end) return;
    SetRenderTarget(held.restore);
    std::rotate(commands_.begin() + static_cast<std::ptrdiff_t>(held.at),
                commands_.begin() + static_cast<std::ptrdiff_t>(end), commands_.end());
    recordedTarget_ = current;
    viewportSet_ = viewport;
}

void CommandBuffer::BeforeUse(const RenderTargetIdentifier& id, const Material* mat) {
    if (!held_.record) return;
    auto held = [&](const std::shared_ptr<Texture>& t) {
        return t && std::find(held_.uses.begin(), held_.uses.end(), t) != held_.uses.end();
    };
    bool uses = held(id.TextureRef());
    if (id.IsName()) uses = std::find(tempNames_.begin(), tempNames_.end(), id.TempName()) == tempNames_.end();
    if (mat) {
        for (const auto& [name, value] : mat->Properties().Values()) {
            auto t = std::get_if<std::shared_ptr<Texture>>(&value);
            if (t && held(*t)) uses = true;
        }
    }
    if (uses) RecordHeld();
}

CommandBuffer*& CommandBuffer::Executing() {
    static CommandBuffer* current = nullptr;
    return current;
}

void CommandBuffer::Execute(bool keepTemporaries) {
    QV_ASSERT_MAIN_THREAD();
    if (!held_.carried) RecordHeld();
    // Commands may record or clear this buffer while it runs: work on a copy of the list.
    const std::vector<Command> commands = commands_;
    CommandBuffer* outer = Executing();
    Executing() = this;
    HeldClears::Begin();
    std::string trace;
    for (const auto& c : commands) {
        try {
            trace += c.run();
        } catch (const std::exception& e) {
            Log::Error("command buffer: \"" + c.text + "\" failed: " + e.what());
            trace += c.text + " (failed)";
        }
        trace += '\n';
    }
    HeldClears::End();
    Executing() = outer;
    if (!keepTemporaries) {
        for (auto it = heldTemps_.rbegin(); it != heldTemps_.rend(); ++it) TempTargets::Release(*it);
        heldTemps_.clear();
    }
    lastRun_ = std::move(trace);
    TempTargets::Trim();
}

std::string CommandBuffer::Dump() const {
    std::string s;
    for (const auto& c : commands_) s += c.text + "\n";
    return s;
}

void CommandBuffer::SetRenderTarget(const RenderTargetIdentifier& target, int slice) {
    BeforeUse(target);
    recordedTarget_ = target;
    viewportSet_ = false;
    std::string text = "SetRenderTarget " + target.Label() + (slice ? " slice " + std::to_string(slice) : "");
    Add(text, [target, slice, text] {
        bool ok = false;
        auto rt = ResolveTarget(target, ok);
        if (ok) Graphics::SetRenderTarget(rt, slice);
        return ok ? text : text + " (missing)";
    });
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, const glm::vec4& color, float depth) {
    if (recordedTarget_.IsNone()) RecordHeld(); // the target is whatever is bound when it runs
    else BeforeUse(recordedTarget_);
    std::string text = std::string("ClearRenderTarget") + (clearColor ? " color " + Vec(color) : "") +
                       (clearDepth ? " depth " + std::to_string(depth) : "");
    Add(text, [=] {
        Graphics::ClearRenderTarget(clearDepth, clearColor, color, depth);
        return text;
    });
}

void CommandBuffer::SetViewport(int x, int y, int w, int h) {
    viewportSet_ = true;
    std::string text = "SetViewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + "x" +
                       std::to_string(h);
    Add(text, [=] {
        Graphics::SetViewport(x, y, w, h);
        return text;
    });
}

void CommandBuffer::SetViewProjectionMatrices(const glm::mat4& view, const glm::mat4& proj) {
    Add("SetViewProjectionMatrices", [=] {
        Graphics::SetViewProjectionMatrices(view, proj);
        return std::string("SetViewProjectionMatrices");
    });
}

#define QV_GLOBAL_SETTER(Method, Type, Label, Expr)                           \
    void CommandBuffer::Method(const std::string& name, Type v) {             \
        std::string text = std::string(#Method " ") + name + " = " + (Label); \
        Add(text, [=] {                                                       \
            Expr;                                                             \
            return text;                                                      \
        });                                                                   \
    }

QV_GLOBAL_SETTER(SetGlobalFloat, float, std::to_string(v), Globals::SetFloat(name, v))
QV_GLOBAL_SETTER(SetGlobalInt, int, std::to_string(v), Globals::SetInt(name, v))
QV_GLOBAL_SETTER(SetGlobalVector, const glm::vec4&, Vec(v), Globals::SetVector(name, v))
QV_GLOBAL_SETTER(SetGlobalColor, const glm::vec4&, Vec(v), Globals::SetColor(name, v))
QV_GLOBAL_SETTER(SetGlobalMatrix, const glm::mat4&, std::string("mat4"), Globals::SetMatrix(name, v))
QV_GLOBAL_SETTER(SetGlobalFloatArray, std::vector<float>, "float[" + std::to_string(v.size()) + "]",
                 Globals::SetFloatArray(name, v))
QV_GLOBAL_SETTER(SetGlobalVectorArray, std::vector<glm::vec4>, "vec4[" + std::to_string(v.size()) + "]",
                 Globals::SetVectorArray(name, v))
#undef QV_GLOBAL_SETTER

void CommandBuffer::SetGlobalTexture(const std::string& name, const RenderTargetIdentifier& tex) {
    BeforeUse(tex);
    std::string text = "SetGlobalTexture " + name + " = " + tex.Label();
    Add(text, [=] {
        auto t = tex.Resolve();
        if (!t && !tex.IsNone()) {
            Log::Once(LogType::Error,
                      "command buffer: texture \"" + tex.Label() + "\" for \"" + name + "\" is not available");
            return text + " (missing)";
        }
        Globals::SetTexture(name, t);
        return text;
    });
}

void CommandBuffer::SetGlobalBuffer(const std::string& name, std::shared_ptr<ComputeBuffer> buffer) {
    std::string text = "SetGlobalBuffer " + name;
    Add(text, [=] {
        Globals::SetBuffer(name, buffer);
        return text;
    });
}

void CommandBuffer::EnableShaderKeyword(const std::string& k) {
    Add("EnableShaderKeyword " + k, [=] {
        Globals::EnableKeyword(k);
        return "EnableShaderKeyword " + k;
    });
}

void CommandBuffer::DisableShaderKeyword(const std::string& k) {
    Add("DisableShaderKeyword " + k, [=] {
        Globals::DisableKeyword(k);
        return "DisableShaderKeyword " + k;
    });
}

void CommandBuffer::GetTemporaryRT(const std::string& name, int width, int height, int depthBits, FilterMode filter,
                                   TextureFormat format, int aa, bool randomWrite) {
    RenderTextureDesc d;
    d.width = width;
    d.height = height;
    d.depthBits = depthBits;
    d.filter = filter;
    d.format = format;
    d.msaaSamples = aa > 1 ? aa : 1;
    d.randomWrite = randomWrite;
    GetTemporaryRT(name, d);
}

void CommandBuffer::GetTemporaryRT(const std::string& name, const RenderTextureDesc& desc) {
    if (std::find(tempNames_.begin(), tempNames_.end(), name) == tempNames_.end()) tempNames_.push_back(name);
    std::string text = "GetTemporaryRT " + name + " " + desc.ToString();
    Add(text, [=] {
        auto rt = TempTargets::Acquire(name, desc);
        if (!rt) return text + " (failed)";
        if (auto self = Executing()) self->heldTemps_.push_back(name);
        return "GetTemporaryRT " + name + " " + rt->Desc().ToString(); // as made (aa clamped)
    });
}

void CommandBuffer::ReleaseTemporaryRT(const std::string& name) {
    std::string text = "ReleaseTemporaryRT " + name;
    Add(text, [=] {
        if (!TempTargets::Release(name)) return text + " (not held)";
        if (auto self = Executing()) {
            auto& held = self->heldTemps_;
            for (auto it = held.rbegin(); it != held.rend(); ++it) {
                if (*it == name) {
                    held.erase(std::next(it).base());
                    break;
                }
            }
        }
        return text;
    });
}

void CommandBuffer::Blit(const RenderTargetIdentifier& src, const RenderTargetIdentifier& dst, const Material* mat,
                         int pass, int srcSlice, int dstSlice, const std::optional<glm::ivec4>& area) {
    std::string where;
    if (area)
        where = " area " + std::to_string(area->x) + "," + std::to_string(area->y) + " " + std::to_string(area->z) +
                "x" + std::to_string(area->w);
    AddBlit(src, dst, mat, pass, srcSlice, dstSlice, where,
            [=](auto s, auto d, const Material* m) { Graphics::Blit(s, d, m, pass, srcSlice, dstSlice, area); });
}

void CommandBuffer::BlitAreas(const RenderTargetIdentifier& src, const RenderTargetIdentifier& dst, const Material* mat,
                              int pass, std::vector<glm::ivec4> areas) {
    AddBlit(src, dst, mat, pass, 0, 0, " areas " + std::to_string(areas.size()),
            [=](auto s, auto d, const Material* m) { Graphics::BlitAreas(s, d, m, pass, areas); });
}

void CommandBuffer::AddBlit(
    const RenderTargetIdentifier& src, const RenderTargetIdentifier& dst, const Material* mat, int pass, int srcSlice,
    int dstSlice, const std::string& where,
    std::function<void(const std::shared_ptr<Texture>&, const std::shared_ptr<RenderTexture>&, const Material*)> blit) {
    BeforeUse(src, mat);
    BeforeUse(dst);
    recordedTarget_ = dst;
    viewportSet_ = false;
    std::shared_ptr<Material> snapshot = mat ? std::make_shared<Material>(*mat) : nullptr;
    std::string text = "Blit " + src.Label() + (srcSlice ? "[" + std::to_string(srcSlice) + "]" : "") + " -> " +
                       dst.Label() + (dstSlice ? "[" + std::to_string(dstSlice) + "]" : "") +
                       (snapshot ? " mat " + snapshot->Name() + " pass " + std::to_string(pass) : " copy") + where;
    Add(text, [=] {
        std::shared_ptr<Texture> s;
        if (!src.IsNone()) {
            s = src.Resolve();
            if (!s) {
                Log::Once(LogType::Error, "command buffer: blit source \"" + src.Label() + "\" is not available");
                return text + " (missing)";
            }
        }
        bool ok = false;
        auto d = ResolveTarget(dst, ok);
        if (!ok) return text + " (missing)";
        blit(s, d, snapshot.get());
        return text;
    });
}

void CommandBuffer::CopyTexture(const RenderTargetIdentifier& src, int srcSlice, const RenderTargetIdentifier& dst,
                                int dstSlice) {
    BeforeUse(src);
    BeforeUse(dst);
    std::string text = "CopyTexture " + src.Label() + (srcSlice ? "[" + std::to_string(srcSlice) + "]" : "") + " -> " +
                       dst.Label() + (dstSlice ? "[" + std::to_string(dstSlice) + "]" : "");
    Add(text, [=] {
        auto s = src.Resolve();
        auto d = dst.Resolve();
        if (!s || !d) {
            Log::Once(LogType::Error, "command buffer: copy between \"" + src.Label() + "\" and \"" + dst.Label() +
                                          "\": a texture is not available");
            return text + " (missing)";
        }
        Graphics::CopyTexture(s, srcSlice, d, dstSlice);
        return text;
    });
}

void CommandBuffer::DrawMesh(std::shared_ptr<Mesh> mesh, const glm::mat4& matrix, const Material& mat, int submesh,
                             int pass) {
    RecordHeld(); // draws into the bound target and may sample anything
    auto snapshot = std::make_shared<Material>(mat);
    std::string text = "DrawMesh sub " + std::to_string(submesh) + " mat " + snapshot->Name() + " pass " +
                       std::to_string(pass);
    Add(text, [=] {
        if (mesh) Graphics::DrawMesh(*mesh, matrix, *snapshot, submesh, pass);
        return text;
    });
}

void CommandBuffer::Flush() {
    Add("Flush", [] {
        Graphics::Flush();
        return std::string("Flush");
    });
}

#define QV_COMPUTE_SETTER(Method, Type, Call, Label)                                                             \
    void CommandBuffer::Method(std::shared_ptr<ComputeShader> cs, const std::string& name, Type v) {             \
        std::string text = std::string(#Method " ") + (cs ? cs->Name() : "none") + " " + name + " = " + (Label); \
        Add(text, [=] {                                                                                          \
            if (cs) cs->Call(name, v);                                                                           \
            return text;                                                                                         \
        });                                                                                                      \
    }

QV_COMPUTE_SETTER(SetComputeFloatParam, float, SetFloat, std::to_string(v))
QV_COMPUTE_SETTER(SetComputeIntParam, int, SetInt, std::to_string(v))
QV_COMPUTE_SETTER(SetComputeVectorParam, const glm::vec4&, SetVector, Vec(v))
QV_COMPUTE_SETTER(SetComputeMatrixParam, const glm::mat4&, SetMatrix, std::string("mat4"))
QV_COMPUTE_SETTER(SetComputeFloatParams, std::vector<float>, SetFloats, "float[" + std::to_string(v.size()) + "]")
#undef QV_COMPUTE_SETTER

void CommandBuffer::SetComputeTextureParam(std::shared_ptr<ComputeShader> cs, int kernel, const std::string& name,
                                           const RenderTargetIdentifier& tex) {
    BeforeUse(tex);
    std::string text = "SetComputeTextureParam " + (cs ? cs->Name() : std::string("none")) + " " +
                       std::to_string(kernel) + " " + name + " = " + tex.Label();
    Add(text, [=] {
        auto t = tex.Resolve();
        if (!t) return text + " (missing)";
        if (cs) cs->SetTexture(kernel, name, t);
        return text;
    });
}

void CommandBuffer::SetComputeBufferParam(std::shared_ptr<ComputeShader> cs, int kernel, const std::string& name,
                                          std::shared_ptr<ComputeBuffer> buffer) {
    std::string text = "SetComputeBufferParam " + (cs ? cs->Name() : std::string("none")) + " " +
                       std::to_string(kernel) + " " + name;
    Add(text, [=] {
        if (cs) cs->SetBuffer(kernel, name, buffer);
        return text;
    });
}

void CommandBuffer::DispatchCompute(std::shared_ptr<ComputeShader> cs, int kernel, int gx, int gy, int gz) {
    RecordHeld(); // its images may be any texture
    std::string kname = cs && kernel >= 0 && kernel < cs->KernelCount() ? cs->KernelName(kernel)
                                                                        : std::to_string(kernel);
    std::string text = "DispatchCompute " + (cs ? cs->Name() : std::string("none")) + " " + kname + " " +
                       std::to_string(gx) + "x" + std::to_string(gy) + "x" + std::to_string(gz);
    Add(text, [=] {
        if (!cs || !cs->Dispatch(kernel, gx, gy, gz)) return text + " (failed)";
        return text;
    });
}

void CommandBuffer::CopyCounterValue(std::shared_ptr<ComputeBuffer> src, std::shared_ptr<ComputeBuffer> dst,
                                     unsigned dstOffsetBytes) {
    std::string text = "CopyCounterValue at " + std::to_string(dstOffsetBytes);
    Add(text, [=] {
        if (src && dst) ComputeBuffer::CopyCount(*src, *dst, dstOffsetBytes);
        return text;
    });
}

} // namespace Engine
