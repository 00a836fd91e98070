/*
 * Simulates particles in float textures on the GPU, a frame at a time, and draws them as quads.
 * Four pairs of textures hold the state, and each step swaps the pairs and computes the new half
 * from the old. Update brings the state to the layer's time: it rebuilds when the layout changes,
 * goes back to a stored state when the inputs were edited or the time moved back, and replays
 * steps from there. Step inputs are derived from the step number, so a replay follows the same
 * course. UpdateMasking supplies the pixels that picture-based emitters are born from, and
 * Render3D updates and then draws.
 */
#include "props/models/ViewParticulate.h"

#include "engine/base/Numbers.h"
#include "engine/gpu/GL.h"
#include "engine/gpu/Graphics.h"
#include "engine/gpu/Material.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "engine/mesh/Mesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/ProjectConfig.h"
#include "model/nodes/Node.h"
#include "model/params/ParamRead.h"
#include "props/models/DataParticulate.h"
#include "props/models/MaterialLook.h"
#include "props/models/ParticlePixelMask.h"
#include "props/models/ParticleStepInputs.h"
#include "render/RenderManager.h"
#include "render/tasks/RTNode/RTNode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

namespace Quorvel::Models {

namespace {
// The quad every particle shape is cut from (the draw's fragment step cuts it to the shape): four
// corners at +-1 facing the camera, uv 0..1 across.
const Engine::Mesh* Quad() {
    // Built on first use and then held by the static, so the raw pointer handed out stays valid
    // for callers that keep it.
    static const std::shared_ptr<Engine::Mesh> quad = [] {
        auto m = Engine::Mesh::Create();
        m->SetName("particle_quad");
        m->SetVertices({{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}});
        m->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
        m->SetUVs({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
        m->SetIndices({0, 2, 1, 2, 3, 1});
        return m;
    }();
    return quad.get();
}

std::shared_ptr<Engine::RenderTexture> StateTarget(int w, int h) {
    Engine::RenderTextureDesc desc;
    desc.width = w;
    desc.height = h;
    // Positions and velocities leave the 0 to 1 range, so the texels are floats. Each texel
    // belongs to one particle, and point filtering keeps neighbours from being blended together.
    desc.format = Engine::TextureFormat::RGBA32F;
    desc.filter = Engine::FilterMode::Point;
    desc.wrap = Engine::WrapMode::Repeat;
    auto rt = Engine::RenderTexture::Create(desc);
    if (rt) rt->SetName("particle_state");
    return rt;
}

// Puts back the target and viewport that were current, after kernel passes run in the middle
// of a recording.
class KeepTarget {
public:
    // The state is read up front but put back only after Used was called, so an update that runs
    // no pass leaves the target and viewport alone. Used has to come before the first pass that
    // may change them.
    KeepTarget() : target_(Engine::Graphics::CurrentTarget()), slice_(Engine::Graphics::CurrentSlice()) {
        glGetIntegerv(GL_VIEWPORT, viewport_);
    }
    ~KeepTarget() {
        if (!used_) return;
        Engine::Graphics::SetRenderTarget(target_, slice_);
        Engine::Graphics::SetViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    }
    KeepTarget(const KeepTarget&) = delete;
    KeepTarget& operator=(const KeepTarget&) = delete;
    void Used() { used_ = true; }

private:
    std::shared_ptr<Engine::RenderTexture> target_;
    int slice_;
    GLint viewport_[4] = {0, 0, 0, 0};
    bool used_ = false;
};

// Drops a material's hold on state targets once its passes ran or its draws were recorded, so
// that a target still held means a recorded draw samples it.
void Unbind(Engine::Material& mat, std::initializer_list<const char*> names) {
    for (const char* n : names) mat.SetTexture(n, nullptr);
}

// The draw's shape is a program variant: QV_SHAPE1 to QV_SHAPE7, none for the square (and for
// any other value).
void SetShapeKeyword(Engine::Material& mat, int shape) {
    static const std::array<std::string, 8> kShapes = {"",          "QV_SHAPE1", "QV_SHAPE2", "QV_SHAPE3",
                                                       "QV_SHAPE4", "QV_SHAPE5", "QV_SHAPE6", "QV_SHAPE7"};
    // The material is reused between draws, so the keywords of other shapes are switched off as
    // well. Shape 3 leaves only QV_SHAPE3 on, and 0 or 9 leaves none.
    for (size_t i = 1; i < kShapes.size(); ++i) {
        if (static_cast<int>(i) == shape) mat.EnableKeyword(kShapes[i]);
        else mat.DisableKeyword(kShapes[i]);
    }
}

// A target about to be written that a recorded draw still samples: run the recording first.
void Writable(const std::shared_ptr<Engine::RenderTexture>& rt) {
    // The pair itself holds one reference, so a second one is taken for a recorded draw. This
    // works only while the callers pass the pair's own pointer by reference and unbind the targets
    // from their materials.
    if (rt.use_count() > 1) Renderer::RenderManager::Flush();
}
} // namespace

void ViewParticulate::RegisterTemplate() {
    if (!Engine::Templates::Has(kTemplatePath))
        Engine::Templates::Register(kTemplatePath,
                                    [](Engine::SceneObject& root) { root.AddComponent<ViewParticulate>(); });
}

ViewParticulate::ViewParticulate() = default;
ViewParticulate::~ViewParticulate() = default;

int ViewParticulate::BufferWidth() const { return position_.current ? position_.current->Width() : 0; }
int ViewParticulate::BufferHeight() const { return position_.current ? position_.current->Height() : 0; }

// Collects the values that, when changed, force a full rebuild in Update. The pool stays within
// 100 to 50000, so a setting of 20 gives 100, and the size comes from the layer's target or,
// without one, from the project.
ViewParticulate::Layout ViewParticulate::LayoutNow() const {
    Layout l;
    l.pool = std::clamp(Engine::SaturateToInt<int>(data->MaxParticles()), 100, 50000);
    l.shape = data->Shape();
    auto* layer = data->Layer();
    if (layer && layer->RT) {
        l.width = layer->RT->Width();
        l.height = layer->RT->Height();
    } else {
        ProjectConfig::Instance().GetRes(l.width, l.height, false);
    }
    l.fps = std::max(ProjectConfig::Instance().FPS(), 1.0f);
    return l;
}

long ViewParticulate::StepAt(float layerTime) const {
    // Written as a negated test so that a NaN time also lands on step 0.
    if (!(layerTime > 0.0f)) return 0;
    // A hair of slack for times that land just below a frame.
    return Engine::SaturateToInt<long>(std::floor(static_cast<double>(layerTime) * layout_.fps + 1e-3));
}

// The time is worked out from the step and not taken from the layer, so a step gets the same
// inputs however it is reached.
ParticleStepInputs ViewParticulate::InputsAt(long step) const {
    const auto t = static_cast<float>(static_cast<double>(step) * FrameTime());
    return ParticleStepInputs::At(*data, t, static_cast<float>(layout_.width), static_cast<float>(layout_.height));
}

std::shared_ptr<Engine::Material> ViewParticulate::Kernel() {
    if (!kernel_) kernel_ = Engine::Material::Create(kKernelShader);
    return kernel_;
}

void ViewParticulate::SetCameraProps() {
    auto& k = *Kernel();
    k.SetFloat("_width", static_cast<float>(layout_.width));
    k.SetFloat("_height", static_cast<float>(layout_.height));
    k.SetInt("_buffer_width", BufferWidth());
    k.SetInt("_pool", pool_);
}

// Stored states and fingerprints go with the targets they describe. An empty position pair is what
// tells Update and Render3D that there is no state.
void ViewParticulate::DestroyResource() {
    if (bulkMesh_) bulkMesh_->Release();
    for (Pair* p : {&position_, &uv_, &velocity_, &rotation_}) *p = {};
    kept_.clear();
    fingerprints_.clear();
}

void ViewParticulate::ResetResources() {
    DestroyResource();
    // Must come before the rest, because the pool, the step inputs and the kernel's sizes are all
    // read from the stored layout.
    layout_ = LayoutNow();
    pool_ = layout_.pool;
    // Every shape is the same quad, cut to its outline when drawn.
    const std::vector<const Engine::Mesh*> shapes{Quad()};
    if (bulkMesh_) bulkMesh_->Rebuild(shapes);
    else bulkMesh_ = std::make_unique<BulkMesh>(shapes);
    const int copies = bulkMesh_->copyCount();
    if (copies <= 0) return;
    // One row holds as many particles as the bulk mesh has copies, so one draw covers one row. A
    // pool of 1000 with 300 copies takes 4 rows; a pool of 900 also gets 4, the last one spare.
    const int w = copies, h = pool_ / copies + 1;
    for (Pair* p : {&position_, &uv_, &velocity_, &rotation_}) {
        p->previous = StateTarget(w, h);
        p->current = StateTarget(w, h);
        // A single failure drops all the targets, so testing the position pair is enough to know
        // whether the whole state exists.
        if (!p->previous || !p->current) {
            DestroyResource();
            return;
        }
    }
    InitializeBuffers();
    needsReset_ = false;
}

// Passes 0 to 3 fill the four targets at the start and 4 to 7 advance them, in the order position,
// uv, velocity, rotation.
void ViewParticulate::Run(const std::shared_ptr<Engine::RenderTexture>& target, int pass) {
    Writable(target);
    Engine::Graphics::Blit(nullptr, target, Kernel().get(), pass);
}

// Writes step 0, including its burst, and starts the history over. It needs the targets and the
// layout in place.
void ViewParticulate::InitializeBuffers() {
    clock_ = {};
    const ParticleStepInputs in = InputsAt(0);
    const int burst = in.BurstCount(pool_);
    auto& k = *Kernel();
    in.Apply(k);
    SetCameraProps();
    k.SetVector("_Config", {in.throttle, static_cast<float>(RandomSeed), 0.0f, 0.0f});
    k.SetVector("_Acceleration", glm::vec4(in.acceleration, 1.0f));
    k.SetVector("_NoiseOffset", glm::vec4(0.0f));
    k.SetInt("_emit_first", 0);
    k.SetInt("_emit_count", burst);
    k.SetInt("_step", 0);
    Run(position_.current, 0);
    // The position is written first and then bound, so the three passes after it can sample where
    // the particles start.
    k.SetTexture("_PositionBuffer", position_.current);
    Run(uv_.current, 1);
    Run(velocity_.current, 2);
    Run(rotation_.current, 3);
    Unbind(k, {"_PositionBuffer"});
    // Emitter types 2 and up are born from picture pixels, so with an empty mask no slot is used
    // up. Otherwise the next birth follows the burst: 40 born in a pool of 100 leave slot 40 next,
    // and 100 born wrap to 0.
    const bool bears = in.emitterType < 2 || maskCount_ > 0;
    clock_.next = bears ? burst % pool_ : 0;
    fingerprints_.assign(1, in.Fingerprint());
    kept_.clear();
    // Starts with about one stored state per second of layer time, and at least one step apart.
    keepEvery_ = std::max(1L, static_cast<long>(std::lround(layout_.fps)));
    // Step 0 is stored at once, so a later seek back has a state to start from; thinning keeps it,
    // being the first entry.
    Keep();
}

void ViewParticulate::SwapBuffersAndInvokeKernels() {
    // A pass cannot sample the texture it writes, so the state just shown becomes the input and
    // the older targets are overwritten.
    for (Pair* p : {&position_, &uv_, &velocity_, &rotation_}) std::swap(p->previous, p->current);
    auto& k = *Kernel();
    k.SetTexture("_PositionBuffer", position_.previous);
    k.SetTexture("_UVBuffer", uv_.previous);
    k.SetTexture("_VelocityBuffer", velocity_.previous);
    k.SetTexture("_RotationBuffer", rotation_.previous);
    Run(position_.current, 4);
    // The remaining passes see the new positions but still the previous uv, velocity and rotation,
    // so the position pass has to run first.
    k.SetTexture("_PositionBuffer", position_.current);
    SetCameraProps();
    Run(uv_.current, 5);
    Run(velocity_.current, 6);
    Run(rotation_.current, 7);
    Unbind(k, {"_PositionBuffer", "_UVBuffer", "_VelocityBuffer", "_RotationBuffer"});
}

void ViewParticulate::Step() {
    const long step = clock_.step + 1;
    const ParticleStepInputs in = InputsAt(step);
    if (static_cast<size_t>(step) >= fingerprints_.size()) fingerprints_.resize(static_cast<size_t>(step) + 1, 0);
    // Recorded before the freeze test, so an edit that lifts a freeze is still noticed at this
    // step.
    fingerprints_[static_cast<size_t>(step)] = in.Fingerprint();
    clock_.step = step;
    const double dt = FrameTime() * (1.0 - in.freeze);
    if (!(dt > 0.0)) return; // frozen: nothing moves, nothing is born
    int born = 0;
    if (in.emitterType < 2 || maskCount_ > 0) {
        // Fractions of a birth carry over between frames: 45 per second at 30 fps adds 1.5 per
        // frame, giving 1, 2, 1, 2 births.
        clock_.carry += static_cast<double>(in.rate) * dt;
        // A hair of slack for sums of frame times that land just below a whole birth.
        born = static_cast<int>(std::min(std::floor(clock_.carry + 1e-6), 1e9));
        // The slack can leave the carry a hair below zero, which the next frame's share evens out.
        clock_.carry -= born;
    }
    // Births fill the pool as a ring. With a pool of 100, next at 95 and 10 born, slots 95 to 99
    // and then 0 to 4 are taken over, and next becomes 5.
    const int first = static_cast<int>(clock_.next);
    clock_.next = (clock_.next + born) % pool_;
    clock_.noiseOffset += in.drift * static_cast<float>(dt);
    auto& k = *Kernel();
    in.Apply(k);
    const auto t = static_cast<float>(static_cast<double>(step) * FrameTime());
    k.SetVector("_Config", {in.throttle, static_cast<float>(RandomSeed), static_cast<float>(dt), t});
    // The fourth value is the share of velocity left after drag: a drag of 2 over 0.05 seconds
    // leaves about 0.905. Being exponential, two half steps slow a particle as much as one whole
    // step.
    k.SetVector("_Acceleration", glm::vec4(in.acceleration, std::exp(-in.drag * static_cast<float>(dt))));
    k.SetVector("_NoiseOffset", glm::vec4(clock_.noiseOffset, 0.0f));
    k.SetInt("_emit_first", first);
    // More births than slots would hit the same slot twice, so the count stops at the pool size.
    k.SetInt("_emit_count", std::min(born, pool_));
    k.SetInt("_step", Engine::SaturateToInt<int>(static_cast<double>(step)));
    SwapBuffersAndInvokeKernels();
}

void ViewParticulate::Keep() {
    // Stored states stay in rising step order without repeats; replaying steps that are already
    // stored adds nothing.
    if (!kept_.empty() && kept_.back().clock.step >= clock_.step) return;
    if (static_cast<int>(kept_.size()) >= kKeptStates) {
        // Keep every other one and space the next ones twice as far apart.
        std::vector<Kept> thinned;
        // Steps 0, 30, 60 and 90 become 0 and 60, and the spacing grows from 30 to 60. Memory
        // stays bounded on long layers at the price of longer replays.
        for (size_t i = 0; i < kept_.size(); i += 2) thinned.push_back(std::move(kept_[i]));
        kept_ = std::move(thinned);
        keepEvery_ *= 2;
        // The current step may fall between the wider marks, in which case it is not stored.
        if (clock_.step % keepEvery_ != 0) return;
    }
    Kept kept{clock_, {}};
    const Pair* pairs[] = {&position_, &uv_, &velocity_, &rotation_};
    for (size_t i = 0; i < 4; ++i) {
        const auto& from = pairs[i]->current;
        kept.state[i] = StateTarget(from->Width(), from->Height());
        // A state that could not be allocated is simply not stored; seeking then replays from an
        // earlier one.
        if (!kept.state[i]) return;
        Engine::Graphics::CopyTexture(from, 0, kept.state[i], 0);
    }
    kept_.push_back(std::move(kept));
}

// Copies instead of swapping, so the stored state can be used again. Only the current half is
// filled, because the next step swaps first and overwrites the other half.
void ViewParticulate::Restore(const Kept& kept) {
    Pair* pairs[] = {&position_, &uv_, &velocity_, &rotation_};
    for (size_t i = 0; i < 4; ++i) {
        Writable(pairs[i]->current);
        Engine::Graphics::CopyTexture(kept.state[i], 0, pairs[i]->current, 0);
    }
    clock_ = kept.clock;
}

// Returns the earliest step whose inputs no longer match the fingerprint taken when it ran, or -1.
// After a seek back the fingerprints reach beyond the step shown, which is why the last one is
// tested separately.
long ViewParticulate::FirstChangedStep(bool everyStep) const {
    const auto changed = [&](long step) {
        return InputsAt(step).Fingerprint() != fingerprints_[static_cast<size_t>(step)];
    };
    // Unless asked for every step, the step shown and the furthest one run first: an edit at the
    // time shown, or of a setting that holds for the whole run, shows there. Only then are the
    // steps before searched.
    const long last = static_cast<long>(fingerprints_.size()) - 1;
    if (last < 0 || (!everyStep && !changed(clock_.step) && !changed(last))) return -1;
    for (long step = 0; step <= last; ++step)
        if (changed(step)) return step;
    return -1;
}

void ViewParticulate::Forget(long from) {
    // Step 0 comes from InitializeBuffers and not from Step, so a change there cannot be replayed
    // from a stored state.
    if (from <= 0) {
        InitializeBuffers();
        return;
    }
    // Every state that ran that step or a later one is stale; the last one before it stands.
    fingerprints_.resize(static_cast<size_t>(from));
    // With states at 0, 30 and 60 and a change at step 45, the one at 60 is dropped and 30 is
    // restored. Update then replays from 31 on.
    kept_.erase(std::remove_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.clock.step >= from; }),
                kept_.end());
    if (kept_.empty()) InitializeBuffers();
    else Restore(kept_.back());
}

// Changes are dealt with before seeking, since Forget may move the clock back and the steps up to
// the layer's time must then run with the new inputs.
void ViewParticulate::Update(float layerTime) {
    if (!data) return;
    KeepTarget keep;
    if (!position_.current || !(LayoutNow() == layout_)) {
        keep.Used();
        ResetResources();
        if (!position_.current) return;
    } else if (const long changed = FirstChangedStep(needsReset_); changed >= 0) {
        keep.Used();
        Forget(changed);
    }
    needsReset_ = false;
    const long target = StepAt(layerTime);
    // Further passes at the same time end here, so drawing colour, depth and motion does not
    // advance the simulation three times.
    if (target == clock_.step) return;
    keep.Used();
    // The latest kept state at or before the target, when it is nearer than the state shown.
    const Kept* from = nullptr;
    // The list is in step order, so the last match is the nearest. With step 100 shown, target 40
    // and states at 0, 30, 60 and 90, it picks 30 and ten steps are replayed. Going forward, a
    // state is used only when it lies ahead of the one shown.
    for (const auto& k : kept_)
        if (k.clock.step <= target && (target < clock_.step || k.clock.step > clock_.step)) from = &k;
    if (from) Restore(*from);
    while (clock_.step < target) {
        Step();
        if (clock_.step % keepEvery_ == 0) Keep();
    }
}

// Only types 2 and 3 need the picture. The results stay bound to the kernel for the steps that run
// afterwards, and each early return leaves the previous mask in place.
void ViewParticulate::UpdateMasking(const Engine::RenderTargetIdentifier& source) {
    const int type = data ? data->EmitterType() : 0;
    if (type != 2 && type != 3) return;
    // The picture of this frame: what the recording drew so far. In a layer's chain the source is
    // mostly a temporary target, named until the recording has run.
    Renderer::RenderManager::Flush();
    auto src = source.Resolve();
    if (!src) return;
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, true);
    w /= 2;
    h /= 2;
    if (w <= 0 || h <= 0) return;
    // Both are sized alike, so a change of resolution drops them together.
    if (maskRT_ && (maskRT_->Width() != w || maskRT_->Height() != h)) {
        maskRT_.reset();
        maskBuffer_.reset();
    }
    if (!maskRT_) {
        maskBuffer_ = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA32F);
        maskBuffer_->SetFilterMode(Engine::FilterMode::Point);
        maskBuffer_->SetWrapMode(Engine::WrapMode::Repeat);
        maskRT_ = Renderer::RenderManager::CreateRT(w, h);
        if (!maskRT_) return;
    }
    // The copy at half size.
    {
        KeepTarget keep;
        keep.Used();
        Engine::Graphics::Blit(src, maskRT_);
    }
    const auto kind = type == 2 ? ParticlePixelMask::Kind::Alpha : ParticlePixelMask::Kind::Luminosity;
    // Reads the copy back to the CPU and lists the pixels that pass the threshold. Step and
    // InitializeBuffers use the count to tell whether anything can be born.
    maskCount_ = ParticlePixelMask::Scan(maskRT_->ReadRGBA8(), w, h, kind, data->EmitterThreshold(), maskEntries_);
    auto& raw = maskBuffer_->RawData();
    // The sizes are compared first, so the copy cannot run past the texture's storage.
    if (raw.size() == maskEntries_.size() * sizeof(glm::vec4)) std::memcpy(raw.data(), maskEntries_.data(), raw.size());
    maskBuffer_->Apply();
    auto& k = *Kernel();
    k.SetInt("_MaskCount", maskCount_);
    k.SetInt("_MaskWidth", w);
    k.SetInt("_MaskHeight", h);
    k.SetTexture("_MaskBuffer", maskBuffer_);
    ++frames_;
}

void ViewParticulate::SetDrawProps(Engine::Material& mat) const {
    const auto& d = *data;
    auto* layer = d.Layer();
    const float aspect = layout_.width > 0 ? static_cast<float>(layout_.height) / static_cast<float>(layout_.width)
                                           : 1.0f;
    mat.SetTexture("_PositionBuffer", position_.current);
    mat.SetTexture("_UVBuffer", uv_.current);
    mat.SetTexture("_RotationBuffer", rotation_.current);
    // The scale is brought to the picture's proportions. A scale of 0.2 at aspect 0.5 gives a
    // maximum of 0.1, and a randomness of 0.25 lowers the minimum to 0.075.
    const float z = d.Scale() * aspect;
    mat.SetFloat("_ScaleMin", z * (1.0f - std::clamp(d.ScaleRandomness(), 0.0f, 1.0f)));
    mat.SetFloat("_ScaleMax", z);
    mat.SetInt("_RandomSeed", RandomSeed);
    mat.SetInt("_ColorMode", d.ColorMode());
    mat.SetColor("_Color", d.Color1());
    mat.SetColor("_Color2", d.Color2());
    mat.SetInt("_FadeInOut", Data::BoolOf(d, "_particle/_fade_in_out") ? 1 : 0);
    if (layer && layer->RT) mat.SetTexture("_MainTex", layer->RT);
    const auto colour = layer ? Renderer::RTNode::OneColourPicture(*layer) : std::nullopt;
    if (colour) {
        mat.EnableKeyword("QV_ONE_COLOUR");
        mat.SetColor("_PictureColour", *colour);
    } else {
        mat.DisableKeyword("QV_ONE_COLOUR");
    }
    mat.SetFloat("_UVRange", d.UVRange());
    mat.SetVector("_UVOffset", glm::vec4(d.UVOffset(), 0.0f, 0.0f));
    mat.SetFloat("_UVRandomness", d.UVRandomness());
    SetShapeKeyword(mat, d.Shape());
    MaterialLook::Apply(d, layer ? layer->GetWorldTransMat3D(layer->CCurTime) : glm::mat4(1.0f), mat);
    // Read after MaterialLook::Apply has had the material, so the keyword follows the look this
    // draw will use.
    const int look = mat.GetInt("_material_type");
    if (look >= 1 && look <= 3) mat.EnableKeyword("QV_LOOK");
    else mat.DisableKeyword("QV_LOOK");
}

void ViewParticulate::Render3D(int mode) {
    auto* node = data ? data->Layer() : nullptr;
    auto cmd = Renderer::RenderManager::SharedCommandBuffer;
    if (!node || !cmd) return;
    Update(node->CCurTime);
    if (!bulkMesh_ || !bulkMesh_->mesh() || !position_.current) return;
    if (!particle_) particle_ = Engine::Material::Create("Quorvel/3D/particulate");
    SetDrawProps(*particle_);
    const glm::mat4 world = node->GetWorldTransMat3D(node->CCurTime);
    int pass = 0;
    if (mode == static_cast<int>(ERenderMode::Depth)) pass = 1;
    if (mode == static_cast<int>(ERenderMode::Motion)) {
        pass = 2;
        // The matrix of one frame earlier, next to the current one, lets the motion pass see how
        // the whole layer moved. Both must be recorded ahead of the draws.
        cmd->SetGlobalMatrix("_PreviousM", node->GetWorldTransMat3D(node->CCurTime - static_cast<float>(FrameTime())));
        cmd->SetGlobalMatrix("_CurM", world);
    }
    const int w = BufferWidth(), h = BufferHeight();
    // Rounds up, so a pool of 1000 with 300 per row draws 4 rows, while a pool of 900 draws 3 and
    // leaves out the spare one.
    const int rows = std::min(h, (pool_ + w - 1) / w); // rows past the pool stay empty
    for (int r = 0; r < rows; ++r) {
        // Points at the centre of the row's first texel: in a 4 by 4 buffer, row 1 gives 0.125 and
        // 0.375. At a texel's edge, point sampling could land on the neighbouring particle.
        particle_->SetVector("_BufferOffset", {0.5f / static_cast<float>(w),
                                               (static_cast<float>(r) + 0.5f) / static_cast<float>(h), 0.0f, 0.0f});
        cmd->DrawMesh(bulkMesh_->mesh(), world, *particle_, 0, pass);
        // A software rasterizer places a draw's vertices on this thread and fills only once the
        // draws are handed over: each row then fills while the next one's vertices are placed.
        if (r + 1 < rows) cmd->Flush();
    }
    Unbind(*particle_, {"_PositionBuffer", "_UVBuffer", "_RotationBuffer"});
}

// A slot counts as live while the fourth component of its position is above zero.
int ViewParticulate::State::Live() const {
    return static_cast<int>(
        std::count_if(position.begin(), position.end(), [](const glm::vec4& p) { return p.w > 0.0f; }));
}

// Reads all four targets back as floats, four to a particle; a target that does not exist gives an
// empty list.
ViewParticulate::State ViewParticulate::ReadState() const {
    State s;
    const auto read = [](const std::shared_ptr<Engine::RenderTexture>& rt) {
        std::vector<glm::vec4> out;
        if (!rt) return out;
        const std::vector<float> f = rt->ReadRGBAFloat();
        out.resize(f.size() / 4);
        std::memcpy(out.data(), f.data(), out.size() * sizeof(glm::vec4));
        return out;
    };
    s.position = read(position_.current);
    s.uv = read(uv_.current);
    s.velocity = read(velocity_.current);
    s.rotation = read(rotation_.current);
    return s;
}

} // namespace Quorvel::Models
