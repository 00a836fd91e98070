#pragma once
// A recorded list of GPU commands, executed synchronously by Execute. Targets and textures are
// named by RenderTargetIdentifier: a texture (held by shared_ptr, so destroying the caller's
// handle before execution is safe), the name of a temporary target (resolved when the command
// runs), or the window's back buffer. Materials are copied when a draw is recorded.
//
// Dump() lists what is recorded; LastRun() lists what the last Execute ran, one line per command,
// with temporary targets resolved to their sizes (tests assert on it).
//
// Temporary targets this buffer took and did not release are released when an execution ends
// (unless it runs with keepTemporaries, as a flush in the middle of a recording does).
//
// A draw may be held back (Hold) so that later draws into the same target can join it: it is
// recorded before the first command that may read or write that target, and before Execute.
#include "engine/gpu/Material.h"
#include "engine/gpu/RenderTexture.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {

class ComputeShader;
class ComputeBuffer;
class Mesh;

class RenderTargetIdentifier {
public:
    RenderTargetIdentifier() = default;
    template <typename T, typename = std::enable_if_t<std::is_base_of_v<Texture, T>>>
    RenderTargetIdentifier(std::shared_ptr<T> tex)
        : texture_(std::move(tex)), kind_(texture_ ? Kind::Texture : Kind::None) {}
    RenderTargetIdentifier(std::string name) : name_(std::move(name)), kind_(Kind::Name) {}
    RenderTargetIdentifier(const char* name) : name_(name), kind_(Kind::Name) {}
    static RenderTargetIdentifier BackBuffer();

    bool IsNone() const { return kind_ == Kind::None; }
    bool IsName() const { return kind_ == Kind::Name; }
    bool IsBackBuffer() const { return kind_ == Kind::BackBuffer; }
    const std::string& TempName() const { return name_; }
    const std::shared_ptr<Texture>& TextureRef() const { return texture_; }
    std::string Label() const;
    // The texture now: a temporary target by name, else a global texture by name; null otherwise.
    std::shared_ptr<Texture> Resolve() const;
    bool operator==(const RenderTargetIdentifier& o) const;

private:
    enum class Kind { None, Texture, Name, BackBuffer };
    std::shared_ptr<Texture> texture_;
    std::string name_;
    Kind kind_ = Kind::None;
};

class CommandBuffer {
public:
    explicit CommandBuffer(std::string name = "");
    const std::string& Name() const { return name_; }

    void Clear();
    bool Empty() const { return commands_.empty() && !held_.record; }
    size_t Size() const { return commands_.size(); }
    // Runs every recorded command now, in order (the list stays; Clear drops it).
    void Execute(bool keepTemporaries = false);
    std::string Dump() const;
    const std::string& LastRun() const { return lastRun_; }

    // Holds a draw into `target`: `record` records it on this buffer, at the latest before the
    // next command that may sample or draw into `target` (a name this buffer did not take as a
    // temporary may be any texture, a mesh draw or a dispatch anything). Holding another draw
    // records the held one first; Clear drops it.
    void Hold(std::shared_ptr<Texture> target, std::function<void()> record);
    // The held draw samples `texture` too: it is recorded before a command that uses it.
    void HeldSamples(std::shared_ptr<Texture> texture);
    // The held draw may run at this point of the list: when recorded it goes here, before the
    // commands recorded since (none of them uses its textures), so a target's draws stay together
    // (a software rasterizer finishes its scene at every switch of target).
    void HeldRunsHere();
    // Records the held draw now (nothing when none is held).
    void RecordHeld();
    // The held draw outlasts this execution and Clear: it is recorded in a later recording, before
    // the first command there that uses its textures, by RecordHeld, or when another draw is held.
    void CarryHeld();
    bool Holds(const Texture* target) const { return held_.record && held_.uses.front().get() == target; }

    void SetRenderTarget(const RenderTargetIdentifier& target, int slice = 0);
    void ClearRenderTarget(bool clearDepth, bool clearColor, const glm::vec4& color, float depth = 1.0f);
    void SetViewport(int x, int y, int w, int h);
    void SetViewProjectionMatrices(const glm::mat4& view, const glm::mat4& proj);

    void SetGlobalFloat(const std::string& name, float v);
    void SetGlobalInt(const std::string& name, int v);
    void SetGlobalVector(const std::string& name, const glm::vec4& v);
    void SetGlobalColor(const std::string& name, const glm::vec4& v);
    void SetGlobalMatrix(const std::string& name, const glm::mat4& v);
    void SetGlobalFloatArray(const std::string& name, std::vector<float> v);
    void SetGlobalVectorArray(const std::string& name, std::vector<glm::vec4> v);
    void SetGlobalTexture(const std::string& name, const RenderTargetIdentifier& tex);
    void SetGlobalBuffer(const std::string& name, std::shared_ptr<ComputeBuffer> buffer);
    void EnableShaderKeyword(const std::string& keyword);
    void DisableShaderKeyword(const std::string& keyword);

    // Sizes must be positive (callers resolve "render size" themselves); aa is clamped to what the GPU offers.
    void GetTemporaryRT(const std::string& name, int width, int height, int depthBits = 0,
                        FilterMode filter = FilterMode::Bilinear, TextureFormat format = TextureFormat::RGBA8,
                        int aa = 1, bool randomWrite = false);
    void GetTemporaryRT(const std::string& name, const RenderTextureDesc& desc);
    void ReleaseTemporaryRT(const std::string& name);

    // pass -1: every pass of the material in order. No material: a copy. `area` limits the drawn
    // part of the destination (Graphics::Blit).
    void Blit(const RenderTargetIdentifier& src, const RenderTargetIdentifier& dst, const Material* mat = nullptr,
              int pass = -1, int srcSlice = 0, int dstSlice = 0, const std::optional<glm::ivec4>& area = std::nullopt);
    void Blit(const RenderTargetIdentifier& src, const RenderTargetIdentifier& dst,
              const std::shared_ptr<Material>& mat, int pass = -1, int srcSlice = 0, int dstSlice = 0,
              const std::optional<glm::ivec4>& area = std::nullopt) {
        Blit(src, dst, mat.get(), pass, srcSlice, dstSlice, area);
    }
    // A blit over the disjoint `areas` of the destination alone (Graphics::BlitAreas).
    void BlitAreas(const RenderTargetIdentifier& src, const RenderTargetIdentifier& dst, const Material* mat, int pass,
                   std::vector<glm::ivec4> areas);
    void CopyTexture(const RenderTargetIdentifier& src, const RenderTargetIdentifier& dst) {
        CopyTexture(src, 0, dst, 0);
    }
    void CopyTexture(const RenderTargetIdentifier& src, int srcSlice, const RenderTargetIdentifier& dst, int dstSlice);
    void DrawMesh(std::shared_ptr<Mesh> mesh, const glm::mat4& matrix, const Material& mat, int submesh = 0,
                  int pass = -1);
    // Hands the draws recorded before it to the GPU when it runs (Graphics::Flush).
    void Flush();

    void SetComputeFloatParam(std::shared_ptr<ComputeShader> cs, const std::string& name, float v);
    void SetComputeIntParam(std::shared_ptr<ComputeShader> cs, const std::string& name, int v);
    void SetComputeVectorParam(std::shared_ptr<ComputeShader> cs, const std::string& name, const glm::vec4& v);
    void SetComputeMatrixParam(std::shared_ptr<ComputeShader> cs, const std::string& name, const glm::mat4& v);
    void SetComputeFloatParams(std::shared_ptr<ComputeShader> cs, const std::string& name, std::vector<float> v);
    void SetComputeTextureParam(std::shared_ptr<ComputeShader> cs, int kernel, const std::string& name,
                                const RenderTargetIdentifier& tex);
    void SetComputeBufferParam(std::shared_ptr<ComputeShader> cs, int kernel, const std::string& name,
                               std::shared_ptr<ComputeBuffer> buffer);
    void DispatchCompute(std::shared_ptr<ComputeShader> cs, int kernel, int groupsX, int groupsY, int groupsZ);
    void CopyCounterValue(std::shared_ptr<ComputeBuffer> src, std::shared_ptr<ComputeBuffer> dst,
                          unsigned dstOffsetBytes);

private:
    // A command runs and returns the line for LastRun (its recorded text, or more).
    struct Command {
        std::string text;
        std::function<std::string()> run;
    };
    void Add(std::string text, std::function<std::string()> run);
    // A blit's recording: `where` ends its text, `blit` draws it with the resolved textures.
    void
    AddBlit(const RenderTargetIdentifier& src, const RenderTargetIdentifier& dst, const Material* mat, int pass,
            int srcSlice, int dstSlice, const std::string& where,
            std::function<void(const std::shared_ptr<Texture>&, const std::shared_ptr<RenderTexture>&, const Material*)>
                blit);
    // Records the held draw when a command is about to use `id`; `mat` adds its textures.
    void BeforeUse(const RenderTargetIdentifier& id, const Material* mat = nullptr);

    struct Held {
        std::vector<std::shared_ptr<Texture>> uses; // the target first
        std::function<void()> record;
        size_t at = 0;                  // where it goes in the list, with `restore` bound after it
        bool placed = false;            // `at` is set
        bool carried = false;           // kept through Execute and Clear (CarryHeld)
        RenderTargetIdentifier restore; // the target the commands after `at` were recorded against
    };

    std::string name_;
    std::vector<Command> commands_;
    std::string lastRun_;
    std::vector<std::string> heldTemps_; // taken by this buffer's executions and not yet released
    Held held_;
    RenderTargetIdentifier recordedTarget_; // the target the last recorded SetRenderTarget names
    bool viewportSet_ = false;              // a viewport recorded since the last target
    std::vector<std::string> tempNames_;    // names recorded by GetTemporaryRT

    static CommandBuffer*& Executing();
};

} // namespace Engine
