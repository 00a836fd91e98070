#pragma once
// The particle view of a particle prop, simulated and drawn on the GPU. Every particle slot is a
// texel of four float targets (position and life left, texture coordinate and own random number,
// velocity and ageing rate, rotation), stepped by the fragment passes of the kernel material from
// one pair member into the other, and drawn as copies of a combined quad mesh whose vertex step
// reads its texel.
//
// The simulation runs one step per project frame of layer time, each with the settings at the
// time it ends (times 1 - the time freeze), from an empty pool at layer time 0. Births take pool
// slots in turn and draw their random numbers from the slot and the step number, so the state at
// a layer time depends on the settings alone: seeking to a frame shows what playing to it shows.
// Seeking back resumes from the nearest state kept on the way (copies of the targets, at most
// kKeptStates, spaced further apart on long runs). When the settings of the step shown or of the
// furthest one run differ from the ones it ran with, the run resumes from the last state kept
// before the first changed step (`Init`, as when playing starts, checks every step); a new pool
// size or shape, a new frame rate or layer size start again from layer time 0.
#include "engine/gpu/CommandBuffer.h"
#include "engine/scene/Component.h"
#include "props/models/BulkMesh.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class Material;
class RenderTexture;
class Texture2D;
} // namespace Engine

namespace Quorvel::Data {
class DataParticulate;
}

namespace Quorvel::Models {

struct ParticleStepInputs;

class ViewParticulate : public Engine::Component {
public:
    static constexpr const char* kTemplatePath = "View/view_particulate";
    static constexpr const char* kKernelShader = "Quorvel/3D/particulate_kernel";
    static constexpr int kKeptStates = 16;
    static void RegisterTemplate(); // idempotent

    Data::DataParticulate* data = nullptr; // the owning prop
    std::int32_t RandomSeed = 0;           // handed to the shaders

    ViewParticulate();
    ~ViewParticulate() override;

    // Checks the whole run against the settings at the next draw (every step, not only the one
    // shown and the furthest) and runs again from before the first step they change; a new pool
    // size or shape starts again from layer time 0.
    void Init() { needsReset_ = true; }
    bool RestartPending() const { return needsReset_; }
    // Steps the simulation to the layer's time and draws the particles: shaded in the colour
    // pass, their depth or motion in those passes (which run no step of their own).
    void Render3D(int mode);
    // Reads the picture for the alpha and luminosity emitters (at half the project size) into the
    // emission mask the births pick from.
    void UpdateMasking(const Engine::RenderTargetIdentifier& source);
    // Steps the simulation to `layerTime` (what Render3D does before drawing).
    void Update(float layerTime);

    // The state shown: the number of steps since layer time 0, the slots (the pool size; the
    // targets hold a few more that stay empty), the targets' size.
    long Steps() const { return clock_.step; }
    int Pool() const { return pool_; }
    int BufferWidth() const;
    int BufferHeight() const;
    int MaskCount() const { return maskCount_; }
    const std::vector<glm::vec4>& MaskEntries() const { return maskEntries_; }
    // Reads the state targets back (tests and benchmarks): per slot, row by row.
    struct State {
        std::vector<glm::vec4> position, uv, velocity, rotation;
        int Live() const;
    };
    State ReadState() const;

private:
    struct Clock {
        long step = 0;
        double carry = 0;   // births owed, below one
        long long next = 0; // the slot the next birth takes
        glm::vec3 noiseOffset{0.0f};
    };
    struct Kept {
        Clock clock;
        std::array<std::shared_ptr<Engine::RenderTexture>, 4> state;
    };
    struct Pair {
        std::shared_ptr<Engine::RenderTexture> previous, current;
    };
    struct Layout {
        int pool = 0, shape = -1, width = 0, height = 0;
        float fps = 0;
        bool operator==(const Layout&) const = default;
    };

    Layout LayoutNow() const;
    double FrameTime() const { return layout_.fps > 0 ? 1.0 / layout_.fps : 0.0; }
    long StepAt(float layerTime) const;
    ParticleStepInputs InputsAt(long step) const;
    std::shared_ptr<Engine::Material> Kernel();
    void SetCameraProps();
    void DestroyResource();
    void ResetResources();
    void InitializeBuffers();
    void SwapBuffersAndInvokeKernels();
    void Step();
    void Keep();
    void Restore(const Kept& kept);
    // The first step whose settings differ from the ones it ran with (-1: none), and dropping the
    // states that ran it.
    long FirstChangedStep(bool everyStep) const;
    void Forget(long from);
    void Run(const std::shared_ptr<Engine::RenderTexture>& target, int pass);
    void SetDrawProps(Engine::Material& mat) const;

    Layout layout_;
    int pool_ = 0;
    bool needsReset_ = true;
    std::unique_ptr<BulkMesh> bulkMesh_;
    Pair position_, uv_, velocity_, rotation_;
    std::shared_ptr<Engine::Material> kernel_, particle_;
    Clock clock_;
    std::vector<std::uint64_t> fingerprints_; // of the inputs of step k, from 0 (the first state)
    std::vector<Kept> kept_;
    long keepEvery_ = 30;
    // The emission mask.
    std::shared_ptr<Engine::RenderTexture> maskRT_;
    std::shared_ptr<Engine::Texture2D> maskBuffer_;
    std::vector<glm::vec4> maskEntries_;
    int maskCount_ = 0;
    long frames_ = 0; // mask updates since the view was made
};

} // namespace Quorvel::Models
