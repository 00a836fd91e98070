/*
 * Blurs the layer with a shaped kernel on compute shaders. Render makes sure the resources fit the
 * project size and format, picks a pyramid level the chosen quality can afford, and builds the
 * list of sample offsets and weights for that level's size. AccumSamples then adds up the weighted
 * samples in a shared sum buffer, a second kernel turns the sums into an image, and a last blit
 * brings it to the target. Without a float format, the shader, the resources or a kernel of at
 * least two samples, the layer is copied as it is.
 */
#include "props/effects/AELensBlur.h"

#include "model/ProjectConfig.h"
#include "core/Env.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/ComputeBuffer.h"
#include "engine/gpu/GpuCaps.h"
#include "model/params/PBool.h"
#include "props/effects/AEParamRead.h"
#include "render/GBK.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::AE {

namespace {
constexpr float kPi = 3.14159265358979f;
int Trunc(float v) { return Engine::SaturateToInt(std::trunc(v)); }
constexpr const char* kTempSource = "TempSource";
} // namespace

float AELensBlur::heart(glm::vec2 p, float L) {
    // Negative inside the heart, 0 on its outline and positive outside. The square root lifts the
    // curve as x moves away from the axis, which makes the lobes and the dip between them. At (0,
    // 2) k is 0 and the result is -L, well inside.
    const float k = p.y - 2.0f * std::sqrt(std::abs(p.x) + 1.0f);
    return p.x * p.x + 1.5f * k * k - L;
}

glm::vec2 AELensBlur::grad(glm::vec2 p, float L) {
    // Central differences over two pixels, hence the half. The value divided by the length of this
    // gradient estimates the distance to the outline in pixels.
    return {(heart(p + glm::vec2(1, 0), L) - heart(p - glm::vec2(1, 0), L)) * 0.5f,
            (heart(p + glm::vec2(0, 1), L) - heart(p - glm::vec2(0, 1), L)) * 0.5f};
}

glm::vec2 AELensBlur::rotate(glm::vec2 v, float rad) {
    return {v.x * std::cos(rad) - v.y * std::sin(rad), v.x * std::sin(rad) + v.y * std::cos(rad)};
}

float AELensBlur::star(glm::vec2 p, float radius, float inset, int n) {
    n = std::max(n, 3); // fewer corners never fold (and 0 divides by zero)
    const float a = 2.0f * kPi / static_cast<float>(n);
    // Angle of p from the +y axis plus half a sector, so that sector 0 is centred on the tip at
    // +y.
    const float phi = std::fmod(kPi / static_cast<float>(n) + std::atan2(-p.x, -p.y) + kPi, 2.0f * kPi);
    // Turns p back one sector at a time until it lies in the tip's sector. With 5 corners a is 72
    // degrees: a point at 90 has phi = 126, is turned once and ends at 18. Taking the absolute x
    // then folds the sector in half, leaving a single edge to measure against.
    for (float ang = a; ang < phi; ang += a) p = rotate(p, a);
    p.x = std::abs(p.x);
    // `inset` is where the inner corners lie, already scaled by the radius.
    const glm::vec2 e(std::sin(a * 0.5f) * inset, std::cos(a * 0.5f) * inset - radius);
    const glm::vec2 d = p - glm::vec2(0.0f, radius);
    // Nearest point on the edge from the tip to the inner corner, clamped to its ends; the floor
    // on the divisor covers an edge of zero length.
    const float t = std::clamp(glm::dot(e, d) / std::max(glm::dot(e, e), 1e-12f), 0.0f, 1.0f);
    const float dist = glm::length(d - t * e);
    // The sign tells the side of the edge: negative is inside the star.
    return e.x * d.y - e.y * d.x >= 0.0f ? dist : -dist;
}

AELensBlur::Kernel AELensBlur::BuildKernel(const KernelSettings& s, int lw, int lh) {
    Kernel k;
    const int half = std::max(lw, lh) / 2;
    // The radius is a share of the level's longer side, so the blur looks alike at each level
    // while the kernel shrinks with it. Radius 0.5 at 960 x 540 gives 0.5 x 0.2 x 480 = 48 pixels,
    // before the cap.
    const int R = std::min(Trunc(std::clamp(s.radius, 0.0f, 1.0f) * 0.2f * static_cast<float>(half)), MAX_RADIUS);
    const float c = std::clamp(s.innerCutout, 0.0f, 1.0f);
    // Keeps the two lists in step: two ints in dirs for each weight in bokehs. Code that counts
    // samples halves the size of dirs.
    auto add = [&k](int dx, int dy, float w) {
        k.dirs.push_back(dx);
        k.dirs.push_back(dy);
        k.bokehs.push_back(w);
        k.weightSum += w;
    };
    // Rotation and the number of sides shape only the polygon and the star; the heart and the disc
    // ignore them.
    const float rot = s.rotation * kPi / 180.0f;
    const int n = std::max(Trunc(s.sides), 3);
    if (s.shape == 2) {
        const float L = static_cast<float>(4 * R + 1), p = 5.0f * c;
        for (int y = -2 * R; y <= 2 * R; ++y)
            for (int x = -2 * R; x <= 2 * R; ++x) {
                const glm::vec2 q(static_cast<float>(x), static_cast<float>(y));
                const float h = heart(q, L);
                if (h > 0.0f) continue;
                // About 1 within a pixel of the outline and smaller deeper inside, so a higher
                // cutout dims the middle. With a gradient length of 4 and h = -16, t is 0.25 and
                // the smooth curve gives 0.156; a cutout of 0.2 makes p = 1 and keeps that weight.
                // A cutout of 0 makes p = 0, and each sample weighs 1.
                const float t = h == 0.0f ? 1.0f : std::min(glm::length(grad(q, L)) / std::abs(h), 1.0f);
                add(x, y, std::pow(3.0f * t * t - 2.0f * t * t * t, p));
            }
    } else if (s.shape == 1) {
        // R = 48 gives a disc of radius 32. With cutout 0.1 the power is 1, so a sample 16 pixels
        // out weighs 0.5 and one on the rim weighs 1. Radius 0 would divide by zero and gets one
        // centre sample of weight 1 instead.
        const int r = Trunc(static_cast<float>(R) / 1.5f);
        const float p = 10.0f * c;
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r)
                    add(x, y,
                        r > 0 ? std::pow(std::sqrt(static_cast<float>(x * x + y * y)) / static_cast<float>(r), p)
                              : 1.0f);
    } else {
        const int L = 2 * R + 1;
        const float Lf = static_cast<float>(L);
        // An index other than 0, 1 or 2 is drawn as a star.
        const bool polygon = s.shape == 0;
        const float p = (polygon ? 8.0f : 5.0f) * c, a = 2.0f * kPi / static_cast<float>(n);
        const float radius = 0.2f * Lf, inset = radius * s.innerRadius;
        for (int i = 0; i < L; ++i)
            for (int j = 0; j < L; ++j) {
                const glm::vec2 q = rotate(glm::vec2(2 * j - L, 2 * i - L), rot);
                if (polygon) {
                    const float th = std::atan2(q.x, q.y) + kPi;
                    // Twice the distance of q along the normal of the nearest side. As q counts
                    // half pixels, the test against Lf puts the sides about L / 4 pixels from the
                    // centre: R = 10 gives L = 21 and sides some 5 pixels out.
                    const float e = 2.0f * glm::length(q) * std::cos(a * std::floor(th / a + 0.5f) - th);
                    if (e <= Lf) add(j - R, i - R, std::pow(std::abs(e) / Lf, p));
                } else {
                    const float d = star(q, radius, inset, n);
                    if (d <= 0.0f) add(j - R, i - R, std::pow(std::abs(d) / Lf, p));
                }
            }
    }
    return k;
}

std::vector<glm::ivec2> AELensBlur::PyramidSizes(int w, int h, int minres) {
    std::vector<glm::ivec2> sizes{{w, h}};
    // Goes on until the shorter side is down to minres; the bound on k keeps the shift within the
    // width of an int.
    for (int k = 1; std::min(sizes.back().x, sizes.back().y) > minres && k < 30; ++k) {
        glm::ivec2 s(w >> k, h >> k);
        // A halving that overshoots is pinned to minres on the shorter side, with the longer side
        // following the ratio. With minres 100, 1920 x 1080 leads to 120 x 67, which becomes 179 x
        // 100 and, made even, 180 x 100.
        if (std::min(s.x, s.y) < minres) {
            const bool wide = s.x >= s.y;
            const float ratio = wide ? static_cast<float>(s.x) / static_cast<float>(s.y)
                                     : static_cast<float>(s.y) / static_cast<float>(s.x);
            const int longer = Trunc(ratio * static_cast<float>(minres));
            s = wide ? glm::ivec2(longer, minres) : glm::ivec2(minres, longer);
        }
        // Odd sides go up by one, so the smallest thread count, 2, divides each level after the
        // first.
        s += glm::ivec2(s.x % 2, s.y % 2);
        sizes.push_back(s);
    }
    return sizes;
}

int AELensBlur::SelectThreadCount(int w, int h) {
    // The low bits of w | h are clear only where both sides have them clear, so one test covers
    // both: 1920 x 1080 divides by 4 but not by 16, because of the 1080.
    const int m = w | h;
    return m % 16 == 0 ? 16 : m % 4 == 0 ? 4 : 2;
}

int AELensBlur::SelectLevel(int quality, const std::vector<glm::ivec2>& sizes, const KernelSettings& s) {
    const int count = static_cast<int>(sizes.size());
    if (quality == 2) {
        // This quality looks only at the image size: the first level whose longer side is within
        // the limit, or the full size when none is.
        const int limit = Env::IsAndroid() ? 640 : 960;
        for (int i = 0; i < count; ++i)
            if (std::max(sizes[static_cast<size_t>(i)].x, sizes[static_cast<size_t>(i)].y) <= limit) return i;
        return 0;
    }
    // The budget counts pixels times samples. At 960 x 540, which is 518400 pixels, the larger one
    // allows 113 samples and the smaller one 28. The products are taken in 64 bits because they
    // can pass the range of an int.
    const long long budget = quality == 0 ? 14745600LL : 58982400LL;
    for (int i = 0; i < count; ++i) {
        const auto& sz = sizes[static_cast<size_t>(i)];
        // The kernel is built for each level tried, as its sample count depends on the level's
        // size. Both the image and the kernel shrink down the pyramid, so the cost falls quickly.
        const long long ints = static_cast<long long>(BuildKernel(s, sz.x, sz.y).dirs.size());
        if (ints <= kMaxKernelInts && static_cast<long long>(sz.x) * sz.y * (ints / 2) <= budget) return i;
    }
    // Nothing fits the budget: settle for the smallest level.
    return count - 1;
}

void AELensBlur::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

int AELensBlur::Quality() const { return std::clamp(Trunc(ParamRead::Float(de_, "_quality")), 0, 2); }

AELensBlur::KernelSettings AELensBlur::Settings() const {
    using namespace ParamRead;
    KernelSettings s;
    s.radius = Float(de_, "_radius");
    s.innerCutout = Float(de_, "_inner_cutout");
    s.rotation = Float(de_, "_rotation");
    s.shape = Trunc(Float(de_, "_shape"));
    s.sides = Float(de_, "_sides", 6.0f);
    s.innerRadius = Float(de_, "_inner_radius", 0.5f);
    return s;
}

void AELensBlur::ReleaseResource() {
    // Emptying the pyramid is what makes the next CheckInitResource build the textures and the sum
    // buffer again.
    accumTexPyramid_.clear();
    accumTexPyramid2_.clear();
    dirBuffer_.reset();
    bokehBuffer_.reset();
    sumBuffer_.reset();
}

bool AELensBlur::CheckInitResource(Engine::TextureFormat format) {
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    if (!dirBuffer_) dirBuffer_ = Engine::ComputeBuffer::Create(MAX_BUFFER, 4);
    if (!bokehBuffer_) bokehBuffer_ = Engine::ComputeBuffer::Create(kMaxSamples, 4);
    // Level 0 has the project size, so comparing it and the format is enough to tell whether the
    // whole pyramid can be kept.
    if (!accumTexPyramid_.empty() && accumTexPyramid_[0]->Width() == w && accumTexPyramid_[0]->Height() == h &&
        accumTexPyramid_[0]->Desc().format == format)
        return dirBuffer_ && bokehBuffer_ && sumBuffer_;
    accumTexPyramid_.clear();
    accumTexPyramid2_.clear();
    for (const auto& s : PyramidSizes(w, h, MINRES())) {
        Engine::RenderTextureDesc d;
        d.width = s.x;
        d.height = s.y;
        d.format = format;
        // The compute kernels write into these textures, which needs random write access.
        d.randomWrite = true;
        accumTexPyramid_.push_back(Engine::RenderTexture::Create(d));
        accumTexPyramid2_.push_back(Engine::RenderTexture::Create(d));
        if (!accumTexPyramid_.back() || !accumTexPyramid2_.back()) return false;
    }
    // Five fixed-point sums (premultiplied colour, alpha, weight) per pixel of level 0, the largest;
    // zero-filled, and the averaging kernel zeroes what it read, so every render starts from zero.
    sumBuffer_ = Engine::ComputeBuffer::Create(w * h * 5, 4);
    return dirBuffer_ && bokehBuffer_ && sumBuffer_;
}

void AELensBlur::AccumSamples(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source, int level,
                              const Kernel& k) {
    using namespace ParamRead;
    // Both pyramids are filled together and share their sizes, so one index picks a matching pair.
    const auto& accum = accumTexPyramid_[static_cast<size_t>(level)];
    const auto& count = accumTexPyramid2_[static_cast<size_t>(level)];
    Renderer::RenderCommand::Clear(accum);
    Renderer::RenderCommand::Clear(count);
    auto cs = GPU::ComputeAssets::Get(Name == "_ShapeBlur" ? GPU::ComputeAssets::ShapeBlur
                                                           : GPU::ComputeAssets::LensBlur);
    if (!cs) return;
    cmd.SetComputeFloatParam(cs, "_intensity", Has(de_, "_intensity") ? Float(de_, "_intensity") : 0.01f);
    const int kernel = cs->FindKernel(
        GPU::GBKHelper::GetKernelNameByChannel("LensBlurAccum", SelectThreadCount(accum->Width(), accum->Height())));
    if (kernel < 0) return;
    const glm::uvec3 g = GPU::GBKHelper::GetThreadGroupSizeVector(*cs, kernel);
    cmd.SetComputeTextureParam(cs, kernel, "_Source", source);
    cmd.SetComputeTextureParam(cs, kernel, "_AccumTex", accum);
    cmd.SetComputeTextureParam(cs, kernel, "_CountTex", count);
    cmd.SetComputeBufferParam(cs, kernel, "_SumBuffer", sumBuffer_);
    cmd.SetComputeFloatParams(cs, "_Resolution",
                              {static_cast<float>(accum->Width()), static_cast<float>(accum->Height())});
    float gain = 0.0f;
    // Values sent while highlights are off: the gain of 0 goes with a neutral threshold.
    glm::vec4 threshold(1.0f, 1.0f, 0.0f, 0.0f);
    if (Float(de_, "_highlight/_enable_highlight") > 0.0f) {
        cmd.SetComputeIntParam(cs, "_threshold_source",
                               Has(de_, "_highlight/_threshold_source")
                                   ? Trunc(Float(de_, "_highlight/_threshold_source"))
                                   : 2);
        threshold = glm::vec4(Vec2(de_, "_highlight/_threshold", glm::vec2(1.0f)), 0.0f, 0.0f);
        gain = Float(de_, "_highlight/_gain");
    }
    cmd.SetComputeVectorParam(cs, "_threshold", threshold);
    cmd.SetComputeFloatParam(cs, "_gain", gain);
    // Sizes are in bytes and cover just this kernel's samples; the buffers were made for the
    // largest one and keep older entries past the end.
    dirBuffer_->SetData(k.dirs.data(), k.dirs.size() * sizeof(int));
    bokehBuffer_->SetData(k.bokehs.data(), k.bokehs.size() * sizeof(float));
    cmd.SetComputeBufferParam(cs, kernel, "_DirBuffer", dirBuffer_);
    cmd.SetComputeBufferParam(cs, kernel, "_BokehBuffer", bokehBuffer_);
    // Width and height are divided into thread groups, while the third count is the number of
    // samples, two ints each. The lower bound of 1 guards the division.
    cmd.DispatchCompute(cs, kernel, accum->Width() / static_cast<int>(std::max(g.x, 1u)),
                        accum->Height() / static_cast<int>(std::max(g.y, 1u)), static_cast<int>(k.dirs.size() / 2));
}

void AELensBlur::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                        const Engine::RenderTargetIdentifier& target, bool) {
    using Engine::TextureFormat;
    // Takes the most precise format the device can render to. RGBA8 here means that neither float
    // format is available, and the test below then gives the effect up.
    const TextureFormat format = Engine::GpuCaps::SupportsRenderFormat(TextureFormat::RGBA32F) ? TextureFormat::RGBA32F
                                 : Engine::GpuCaps::SupportsRenderFormat(TextureFormat::RGBA16F)
                                     ? TextureFormat::RGBA16F
                                     : TextureFormat::RGBA8;
    // One class serves two effects, told apart by Name. AccumSamples makes the same choice, so the
    // keyword set below reaches the shader it dispatches.
    auto cs = GPU::ComputeAssets::Get(Name == "_ShapeBlur" ? GPU::ComputeAssets::ShapeBlur
                                                           : GPU::ComputeAssets::LensBlur);
    if (format == TextureFormat::RGBA8 || !cs || !CheckInitResource(format)) {
        cmd.Blit(source, target);
        return;
    }
    // Set or cleared on each render, since a keyword left from another format would not match the
    // textures.
    if (format == TextureFormat::RGBA16F) cs->EnableKeyword("ACCUM_HALF");
    else cs->DisableKeyword("ACCUM_HALF");
    std::vector<glm::ivec2> sizes;
    for (const auto& t : accumTexPyramid_) sizes.emplace_back(t->Width(), t->Height());
    const KernelSettings s = Settings();
    const int level = SelectLevel(Quality(), sizes, s);
    const Kernel k = BuildKernel(s, sizes[static_cast<size_t>(level)].x, sizes[static_cast<size_t>(level)].y);
    // Fewer than 3 ints means at most one sample, which blurs nothing. Radius 0 ends here: the
    // disc has a single sample and the heart has none.
    if (k.dirs.size() < 3) {
        cmd.Blit(source, target);
        return;
    }
    const glm::ivec2 size = sizes[static_cast<size_t>(level)];
    // The layer is first brought to the level's size, so that source and accumulation pixels match
    // one to one.
    cmd.GetTemporaryRT(kTempSource, size.x, size.y, 0, Engine::FilterMode::Point);
    cmd.Blit(source, kTempSource);
    AccumSamples(cmd, kTempSource, level, k);
    // Recorded after the accumulation, whose sums it reads, and with a kernel chosen for the same
    // level size.
    const int avg = cs->FindKernel(
        GPU::GBKHelper::GetKernelNameByChannel("LensBlurAvg", SelectThreadCount(size.x, size.y)));
    if (avg >= 0) {
        const glm::uvec3 g = GPU::GBKHelper::GetThreadGroupSizeVector(*cs, avg);
        cmd.SetComputeBufferParam(cs, avg, "_DirBuffer", dirBuffer_);
        cmd.SetComputeBufferParam(cs, avg, "_BokehBuffer", bokehBuffer_);
        cmd.SetComputeBufferParam(cs, avg, "_SumBuffer", sumBuffer_);
        cmd.SetComputeTextureParam(cs, avg, "_AccumTex", accumTexPyramid_[static_cast<size_t>(level)]);
        cmd.SetComputeTextureParam(cs, avg, "_Source", kTempSource);
        cmd.SetComputeTextureParam(cs, avg, "_CountTex", accumTexPyramid2_[static_cast<size_t>(level)]);
        cmd.DispatchCompute(cs, avg, size.x / static_cast<int>(std::max(g.x, 1u)),
                            size.y / static_cast<int>(std::max(g.y, 1u)), 1);
    }
    // The result still has the level's size; this blit scales it to the target through the asset's
    // material.
    cmd.SetGlobalTexture("_accumTex", accumTexPyramid_[static_cast<size_t>(level)]);
    cmd.Blit(accumTexPyramid_[static_cast<size_t>(level)], target, Mat());
    cmd.ReleaseTemporaryRT(kTempSource);
}

void AELensBlur::RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                                 const std::shared_ptr<Engine::RenderTexture>& preview) {
    auto cmd = Renderer::RenderManager::SharedCommandBuffer;
    if (!cmd || !source || !preview) return;
    // The preview gets a plain Gaussian blur at 256 x 256 in place of the compute passes, so the
    // kernel settings do not show in it.
    const std::string n = Renderer::RenderCommand::DoGaussianBlur(source, 256, 256, 0.1f, "_bluredTex");
    cmd->Blit(n, preview);
    Renderer::RenderManager::ReleaseTempRT(n);
}

} // namespace Quorvel::AE
