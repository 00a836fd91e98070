/*
 * Holds the grading parameters, turns them into a 3D look-up table on the GPU and draws the layer
 * through that table or through one built from stored .cube text. Render chooses the path: with no
 * imported table it makes sure the target exists, records the bake, then sets the mask and table
 * globals and blits. The bake reads the parameters by path, so the names given in BuildParams must
 * match those used in GetUIParams, GetEditor and BakeLut. The baked table and the imported one are
 * runtime state, rebuilt after loading or adding the prop and not stored with it.
 */
#include "props/colour/DataColorGrading.h"

#include "model/params/ParamRead.h"
#include "core/Context.h"
#include "engine/gpu/GpuCaps.h"
#include "engine/log/Log.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/params/AnimParam.h"
#include "model/params/ParamTable.h"
#include "model/nodes/Node.h"
#include "ops/OPNewProp.h"
#include "props/colour/ColourInnerMask.h"
#include "render/GBK.h"
#include "render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Data {

// The imported table is kept as text; its texture is not a field, so OnFixRef and OnAddedOrRemoved
// build it again from CubeFile.
QV_SERIAL_REGISTER(DataColorGrading, "Quorvel.Data.DataColorGrading", NData) {
    b.Field("Mask", &DataColorGrading::Mask);
    b.Field("CubeFile", &DataColorGrading::CubeFile);
    b.Field("CubeFileName", &DataColorGrading::CubeFileName);
}

namespace {


// The curve lists in bake order; the last two may be missing from older projects.
constexpr const char* kBakeCurves[] = {"hh", "hs", "ss", "ls", "hl", "sl"};
constexpr const char* kRgbCurves[] = {"_curve_points_rgb", "_curve_points_r", "_curve_points_g", "_curve_points_b"};
constexpr const char* kHueCurves[] = {"_curve_points_hh", "_curve_points_hs", "_curve_points_hl",
                                      "_curve_points_ss", "_curve_points_ls", "_curve_points_sl"};

// Decides by exact list name which starting shape RefillCurve gives: a diagonal for these names, a
// flat line for others.
bool IsRgbCurve(const std::string& key) {
    return std::find(std::begin(kRgbCurves), std::end(kRgbCurves), key) != std::end(kRgbCurves);
}

// The three weights add up to 1, so a grey has its own value as luma. The wheel conversions below
// rely on this: subtracting the luma from a grey leaves zero.
float Luma(glm::vec3 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }


} // namespace

DataColorGrading::DataColorGrading() = default;

DataColorGrading::DataColorGrading(Logic::NodeBase* node) : NData(node) { BuildParams(); }

// Creates the full default set for a prop made on a node. The option strings matter as much as the
// keys, because the editor and tone mapping choices are later compared by string and not by index.
void DataColorGrading::BuildParams() {
    ParamTable t(*this);
    t.Choice("_editor", 0, {"_ColorWheels", "_HHCurve", "_HSCurve", "_HLCurve", "_SSCurve", "_LSCurve", "_SLCurve"});
    t.Choice("_tone_mapping", 0, {"_None", "_Neutral", "_ACES"});

    auto wheels = t.List("_colorwheels");
    for (const char* key : {"_cclift", "_ccgamma", "_ccgain"}) wheels.Color(key, 1.0f, 1.0f, 1.0f, 0.5f);

    auto balance = t.List("_whitebalance");
    balance.Float("_temperature", 0.0f, -100.0f, 100.0f).Clamp();
    balance.Float("_tint", 0.0f, -100.0f, 100.0f).Clamp();

    auto tone = t.List("_tone");
    tone.Float("_exposure", 0.0f, -1.0f, 1.0f);
    tone.Color("_color_filter", 1.0f, 1.0f, 1.0f, 1.0f);
    tone.Float("_hue_shift", 0.0f, -180.0f, 180.0f);
    tone.Float("_saturation", 0.0f, -100.0f, 100.0f).Clamp();
    tone.Float("_contrast", -0.5f, -100.0f, 100.0f).Clamp();

    // The same three wheels again, outside the list. GetUIParams and BakeLut read these only when
    // "_colorwheels" is absent, so a prop holding both sets is graded by the list.
    for (const char* key : {"_lift", "_gamma", "_gain"}) t.Color(key, 1.0f, 1.0f, 1.0f, 0.5f);

    auto mixer = t.List("_channel_mixer");
    mixer.Choice("_output_channel", 0, {"_red", "_green", "_blue"});
    const char* rows[3] = {"_r", "_g", "_b"};
    const char* inputs[3] = {"_red", "_green", "_blue"};
    // Nine percentages, named output row plus input, such as "_g_red". The diagonal starts at 100
    // and the rest at 0, which passes the channels through unchanged. With "_output_channel" at 1,
    // the three "_g" sliders are the ones shown. BakeLut puts the same names together again, so a
    // change here must be made there too.
    for (int out = 0; out < 3; ++out)
        for (int in = 0; in < 3; ++in)
            mixer.Float(std::string(rows[out]) + inputs[in], out == in ? 100.0f : 0.0f, 0.0f, 100.0f)
                .ShownWhen("_output_channel", {out});

    for (const char* key : kRgbCurves) AddCurve(key);
    for (const char* key : kHueCurves) AddCurve(key);
}

// The list is created under the key first, because RefillCurve picks the shape from the list's
// name.
void DataColorGrading::AddCurve(const std::string& key) { RefillCurve(*ParamTable(*this).List(key).list()); }

// Back to the two initial points of the list: (0, 0) and (1, 1) for the RGB curves, a flat line at
// 0.5 for the hue-style ones.
void DataColorGrading::RefillCurve(PList& list) const {
    const bool rgb = IsRgbCurve(list.Name);
    // The method changes the list it is given and not the prop itself, but the new points need a
    // non-const owner.
    auto* self = const_cast<DataColorGrading*>(this);
    list.List.clear();
    for (int i = 0; i < 2; ++i) {
        const float y = rgb ? static_cast<float>(i) : 0.5f;
        auto p = std::make_shared<PVector2>("point" + std::to_string(i + 1), glm::vec2(static_cast<float>(i), y),
                                            glm::vec2(0.0f), glm::vec2(1.0f), self);
        // Both axes are held to the 0 to 1 range given above, so a point cannot leave the unit
        // square.
        p->X()->Clamp = p->Y()->Clamp = true;
        list.Add(p);
    }
}

// ------------------------------------------------------------------------------------------ NData

const ParamMap& DataColorGrading::GetUIParams() const {
    // The map is a cached member returned by reference, so a later call changes what an earlier
    // caller still holds.
    uiParams_.clear();
    // An imported table replaces the other settings, so none are offered. If the text gave no
    // table, the usual parameters are shown, matching Render, which then bakes.
    if (!CubeFile.empty() && cubeTex_) return uiParams_;
    auto add = [&](const std::string& key) {
        if (auto p = GetParam(key)) uiParams_.set(key, p);
    };
    auto editor = Get<PEnum>("_editor");
    const std::string choice = editor ? editor->GetEnumStr() : "_ColorWheels";
    // A missing choice counts as the wheels. A curve option adds its one list instead, and the
    // three groups after the branch follow in both cases.
    if (choice == "_ColorWheels") {
        if (Params.contains("_colorwheels")) add("_colorwheels");
        else
            for (const char* key : {"_lift", "_gamma", "_gain"}) add(key);
    } else {
        static const std::pair<const char*, const char*> curves[] = {
            {"_HHCurve", "_curve_points_hh"}, {"_HSCurve", "_curve_points_hs"}, {"_HLCurve", "_curve_points_hl"},
            {"_SSCurve", "_curve_points_ss"}, {"_LSCurve", "_curve_points_ls"}, {"_SLCurve", "_curve_points_sl"}};
        for (const auto& [option, key] : curves)
            if (choice == option) add(key);
    }
    add("_whitebalance");
    add("_tone");
    add("_channel_mixer");
    return uiParams_;
}

// The mask is fixed up first, then the imported table is rebuilt, since loading restores just its
// text.
void DataColorGrading::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    if (Mask) Mask->OnFixRef(node);
    GenerateCubetex();
}

void DataColorGrading::OnFetched(float wtime) {
    if (Mask) Mask->OnFetched(wtime);
}

void DataColorGrading::ResetResolution() {
    if (Mask) Mask->ResetResolution();
}

std::string DataColorGrading::GetEditor() const {
    if (!CubeFile.empty()) return "Prefab/UI/Mireva/CustomLut";
    // On this kind of project the wheels and the curves have separate editors, so the choice also
    // decides the panel. The wheels are the fallback when the parameter is missing.
    if (OpenProject::Current().Context && OpenProject::Current().Context->IsMINI()) {
        auto editor = Get<PEnum>("_editor");
        const bool wheels = !editor || editor->GetEnumStr() == "_ColorWheels";
        return wheels ? "Prefab/UI/Mireva/Trackball" : "Prefab/UI/Mireva/GradingCurves";
    }
    return "Prefab/UI/Mireva/ColorGrading";
}

// The curves are refilled with their two starting points, which also drops points added since.
// Lists the prop does not have are skipped, not created.
void DataColorGrading::ResetParameters() {
    NData::ResetParameters();
    for (const char* key : kRgbCurves)
        if (auto list = Get<PList>(key)) RefillCurve(*list);
    for (const char* key : kHueCurves)
        if (auto list = Get<PList>(key)) RefillCurve(*list);
}

// The new instance starts with the default parameters on the same node; copying the values is not
// done here.
std::shared_ptr<NData> DataColorGrading::CreateInstanceForClone() const {
    return std::make_shared<DataColorGrading>(Node);
}

void DataColorGrading::OnAddedOrRemoved(bool added) {
    if (Mask) Mask->OnAddedOrRemoved(added);
    if (added) {
        // A clone or a restored prop never shares the table of another prop; the next render makes one.
        internalLogLut_.reset();
        GenerateCubetex();
    } else {
        // Removal releases the baked table; the imported one stays. CheckInternalLogLut makes a
        // new target if the prop is rendered again.
        Renderer::RenderManager::DestroyRT(internalLogLut_);
    }
}

std::shared_ptr<Engine::Material> DataColorGrading::GetMaterial() {
    return Renderer::RenderManager::GetMat("color_grading", "Quorvel/RenderCommand/");
}

// ------------------------------------------------------------------------------------ evaluation


float DataColorGrading::StandardIlluminantY(float x) { return 2.87f * x - 3.0f * x * x - 0.27509508f; }

// Goes from xy to XYZ with Y fixed at 1, then applies a matrix to reach LMS; the constants without
// a factor are the Y column. y must not be zero, as both divisions use it.
glm::vec3 DataColorGrading::CIExyToLMS(float x, float y) {
    const float X = x / y;
    const float Z = (1.0f - x - y) / y;
    const float L = 0.7328f * X + 0.4296f - 0.1624f * Z;
    const float M = -0.7036f * X + 1.6975f + 0.0061f * Z;
    const float S = 0.0030f * X + 0.0136f + 0.9834f * Z;
    return {L, M, S};
}

// Moves the white point and returns the reference LMS divided by the new one. At 0 and 0, x is
// 0.31271 and y about 0.32902, which gives the reference back, hence (1, 1, 1). Temperature 60
// lowers x by 0.05, while -60 raises it by 0.1, so the negative side moves twice as far. Tint 60
// adds 0.05 to y.
glm::vec3 DataColorGrading::ComputeColorBalance(float temperature, float tint) {
    const float t1 = temperature / 60.0f;
    const float t2 = tint / 60.0f;
    const float x = t1 < 0.0f ? 0.31271f - t1 * 0.1f : 0.31271f - t1 * 0.05f;
    const float y = StandardIlluminantY(x) + t2 * 0.05f;
    const glm::vec3 lms = CIExyToLMS(x, y);
    return {0.949237f / lms.x, 1.03542f / lms.y, 1.08728f / lms.z};
}

// The colour gives a tint around zero and alpha gives the overall level. The neutral (1, 1, 1,
// 0.5) yields 0.2 - 0.2 + 0 = 0, and alpha 1 raises the channels by 0.2.
glm::vec3 DataColorGrading::ColorToLift(const glm::vec4& color) {
    const glm::vec3 c = glm::vec3(color) * 0.2f;
    const float w = (color.a - 0.5f) * 2.0f * 0.2f;
    return c - Luma(c) + w;
}

// Works like the lift but centred on 1, and returns the reciprocal so that the kernel gets an
// exponent ready to use. Neutral gives 1; a white wheel at alpha 0 gives 1 / 0.2 = 5.
glm::vec3 DataColorGrading::ColorToInverseGamma(const glm::vec4& color) {
    const glm::vec3 c = glm::vec3(color) * 0.8f;
    const float w = (color.a - 0.5f) * 2.0f * 0.8f + 1.0f;
    // A strong tint can push a channel to zero or below: green (0, 1, 0) at alpha 0 gives red
    // about -0.37. The floor keeps the division finite and positive.
    return 1.0f / glm::max(c - Luma(c) + w, glm::vec3(0.001f));
}

// The same centring on 1 without the reciprocal: a white wheel runs from 0.2 at alpha 0 through 1
// at 0.5 to 1.8 at alpha 1.
glm::vec3 DataColorGrading::ColorToGain(const glm::vec4& color) {
    const glm::vec3 c = glm::vec3(color) * 0.8f;
    const float w = (color.a - 0.5f) * 2.0f * 0.8f + 1.0f;
    return c - Luma(c) + w;
}

// Logarithmic above the cut and a straight line below it, so zero and negative input never reach
// the logarithm. Zero encodes to 0.092819.
float DataColorGrading::LinearToLogC(float x) {
    return x > logC_cut ? logC_c * std::log10(logC_a * x + logC_b) + logC_d : logC_e * x + logC_f;
}

// The threshold is the encoded value of logC_cut: 5.301883 * 0.011361 + 0.092819 is about
// 0.1530537. It must change together with those constants, or values near the cut would be decoded
// by the wrong branch.
float DataColorGrading::LogCToLinear(float x) {
    return x > 0.1530537f ? (std::pow(10.0f, (x - logC_d) / logC_c) - logC_b) / logC_a : (x - logC_f) / logC_e;
}

// A segment takes two neighbouring vectors: its previous and start points, then its end and next
// points. Segment 3 fills entries 6 and 7. The index is not checked here, so the caller must keep
// it below 20.
void DataColorGrading::MakeSeg(CurveSegments& out, int index, glm::vec2 previous, glm::vec2 start, glm::vec2 end,
                               glm::vec2 next) {
    out[static_cast<size_t>(2 * index)] = glm::vec4(previous, start);
    out[static_cast<size_t>(2 * index + 1)] = glm::vec4(end, next);
}

DataColorGrading::CurveSegments DataColorGrading::GetShaderPoints(const PList& list, int& segments) {
    CurveSegments out{};
    std::vector<glm::vec2> p;
    // Points are taken in list order and not sorted by x; children of another type are skipped.
    for (const auto& child : list.List)
        if (auto v = std::dynamic_pointer_cast<PVector2>(child)) p.push_back(v->EvalVec2());
    segments = 0;
    if (p.empty()) return out;
    const int n = static_cast<int>(p.size());
    // A list read from a file may hold more points than the array has room for: keep the first 20
    // segments rather than write past it.
    const int capacity = kCurveVectors / 2;
    // Extra end points at x = 0 and x = 1 take the height of the outer points, which makes the
    // outer segments flat.
    const glm::vec2 first(0.0f, p.front().y), last(1.0f, p.back().y);
    auto add = [&](glm::vec2 previous, glm::vec2 start, glm::vec2 end, glm::vec2 next) {
        if (segments >= capacity) return;
        MakeSeg(out, segments++, previous, start, end, next);
    };
    // For points (0.25, 0.2) and (0.75, 0.9) this gives three segments: flat from (0, 0.2), the
    // one between the points, and flat to (1, 0.9). One point gives two flat segments. Past 20
    // segments further ones are dropped, the closing flat one included.
    add(first, first, p[0], p[0]);
    for (int k = 1; k < n; ++k) add(k == 1 ? first : p[k - 2], p[k - 1], p[k], k == n - 1 ? last : p[k + 1]);
    add(p[n - 1], p[n - 1], last, last);
    return out;
}

// ----------------------------------------------------------------------------------- GPU tables

bool DataColorGrading::IsRenderTextureFormatSupportedForLinearFiltering(Engine::TextureFormat format) {
    // Both are needed: the bake writes into the texture and the grading pass filters between its
    // texels.
    return Engine::GpuCaps::SupportsRenderFormat(format) && Engine::GpuCaps::SupportsLinearFilter(format);
}

// Half floats when they filter linearly, else 8 bits (the engine has no 10-bit colour format).
Engine::TextureFormat DataColorGrading::GetLutFormat() {
    return IsRenderTextureFormatSupportedForLinearFiltering(Engine::TextureFormat::RGBA16F)
               ? Engine::TextureFormat::RGBA16F
               : Engine::TextureFormat::RGBA8;
}

// Must run before BakeLut, which uses the target without a check. A target that is no longer
// created on the GPU is released before a new one replaces it.
void DataColorGrading::CheckInternalLogLut() {
    if (internalLogLut_ && internalLogLut_->IsCreated()) return;
    Renderer::RenderManager::DestroyRT(internalLogLut_);
    Engine::RenderTextureDesc d;
    d.width = d.height = d.volumeDepth = k_Lut3DSize;
    d.dimension = Engine::TextureDimension::Tex3D;
    d.format = GetLutFormat();
    // The compute kernel writes the texture directly, which needs random write access. Clamping
    // keeps a lookup past one edge from picking up colours of the opposite edge.
    d.randomWrite = true;
    d.filter = Engine::FilterMode::Bilinear;
    d.wrap = Engine::WrapMode::Clamp;
    internalLogLut_ = Engine::RenderTexture::Create(d);
    if (internalLogLut_) internalLogLut_->SetName("Color Grading Log Lut");
}

// Sets the mask switch on every call, on or off, so that a value left by another layer does not
// carry over.
void DataColorGrading::SetMaskGlobals(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source) {
    cmd.SetGlobalInt("_use_inner_mask", UseMask ? 1 : 0);
    Colour::SetInnerMaskShader(*this, source, cmd);
}

// Records one compute dispatch that fills the whole table from the current parameter values.
// Parameters the prop lacks fall back to defaults, so an incomplete set can still be baked.
void DataColorGrading::BakeLut(Engine::CommandBuffer& cmd) {
    auto cs = GPU::ComputeAssets::Get(GPU::ComputeAssets::Lut3DBaker);
    if (!cs) return;
    auto toneMapping = Get<PEnum>("_tone_mapping");
    const std::string tone = toneMapping ? toneMapping->GetEnumStr() : "";
    // A missing or unknown tone mapping falls to the kernel without one.
    const char* name = tone == "_Neutral" ? "KGenLut3D_NeutralTonemap"
                       : tone == "_ACES"  ? "KGenLut3D_AcesTonemap"
                                          : "KGenLut3D_NoTonemap";
    const int kernel = cs->FindKernel(name);
    if (kernel < 0) return;

    const float n = static_cast<float>(k_Lut3DSize);
    cmd.SetComputeTextureParam(cs, kernel, "_Output", internalLogLut_);
    // 33 texels span 32 steps, so the second number takes index 0 to 0 and index 32 to exactly 1.
    cmd.SetComputeVectorParam(cs, "_Size", glm::vec4(n, 1.0f / (n - 1.0f), 0.0f, 0.0f));
    const glm::vec3 balance = ComputeColorBalance(FloatOf(*this, "_whitebalance/_temperature", 0.0f),
                                                  FloatOf(*this, "_whitebalance/_tint", 0.0f));
    cmd.SetComputeVectorParam(cs, "_ColorBalance", glm::vec4(balance, 0.0f));
    cmd.SetComputeVectorParam(cs, "_ColorFilter", ColorOf(*this, "_tone/_color_filter", glm::vec4(1.0f)));
    // Hue becomes a fraction of a turn (180 gives 0.5), while saturation and contrast become
    // factors around 1: -100 gives 0, 0 gives 1 and 100 gives 2.
    cmd.SetComputeVectorParam(cs, "_HueSatCon",
                              glm::vec4(FloatOf(*this, "_tone/_hue_shift", 0.0f) / 360.0f,
                                        FloatOf(*this, "_tone/_saturation", 0.0f) / 100.0f + 1.0f,
                                        FloatOf(*this, "_tone/_contrast", 0.0f) / 100.0f + 1.0f, 0.0f));
    // Percentages become weights, one row for each output channel. Without the mixer list the rows
    // form the identity, because the zero fallbacks would turn the picture black.
    const bool mixer = Params.contains("_channel_mixer");
    const char* rowNames[3] = {"_ChannelMixerRed", "_ChannelMixerGreen", "_ChannelMixerBlue"};
    const char* rows[3] = {"_r", "_g", "_b"};
    for (int r = 0; r < 3; ++r) {
        glm::vec4 row(0.0f);
        if (mixer) {
            const std::string base = std::string("_channel_mixer/") + rows[r];
            row = glm::vec4(FloatOf(*this, base + "_red", 0.0f), FloatOf(*this, base + "_green", 0.0f),
                            FloatOf(*this, base + "_blue", 0.0f), 0.0f) /
                  100.0f;
        } else {
            row[r] = 1.0f;
        }
        cmd.SetComputeVectorParam(cs, rowNames[r], row);
    }
    // The same test as in GetUIParams, so the wheels shown are the ones baked.
    const bool lists = Params.contains("_colorwheels");
    const glm::vec4 neutral(1.0f, 1.0f, 1.0f, 0.5f);
    const glm::vec4 lift = ColorOf(*this, lists ? "_colorwheels/_cclift" : "_lift", neutral);
    const glm::vec4 gamma = ColorOf(*this, lists ? "_colorwheels/_ccgamma" : "_gamma", neutral);
    const glm::vec4 gain = ColorOf(*this, lists ? "_colorwheels/_ccgain" : "_gain", neutral);
    cmd.SetComputeVectorParam(cs, "_Lift", glm::vec4(ColorToLift(lift), 0.0f));
    cmd.SetComputeVectorParam(cs, "_InvGamma", glm::vec4(ColorToInverseGamma(gamma), 0.0f));
    cmd.SetComputeVectorParam(cs, "_Gain", glm::vec4(ColorToGain(gain), 0.0f));

    for (const char* id : kBakeCurves) {
        const std::string key = std::string("_curve_points_") + id;
        const std::string count = std::string("_curve_segs_") + id;
        auto list = Get<PList>(key);
        if (!list) {
            // The count is a global, so it has to be set to 0 here; otherwise the kernel could use
            // a curve left by an earlier bake.
            cmd.SetGlobalInt(count, 0);
            continue;
        }
        int segments = 0;
        const CurveSegments points = GetShaderPoints(*list, segments);
        cmd.SetGlobalInt(count, segments);
        cmd.SetGlobalVectorArray(key, std::vector<glm::vec4>(points.begin(), points.end()));
    }

    // An 8-bit table needs the kernels' 8-bit image declaration.
    const bool unorm8 = internalLogLut_->Format() == Engine::TextureFormat::RGBA8;
    if (unorm8) cmd.EnableShaderKeyword("LUT_UNORM8");
    // Rounds up so that the last texel is covered: (33 + 3) / 4 = 9 groups, reaching 36 texels per
    // axis, where plain division would stop at 32.
    const int groups = (k_Lut3DSize + 3) / 4;
    cmd.DispatchCompute(cs, kernel, groups, groups, groups);
    // The keyword is switched off again so that it does not affect later work in the same command
    // buffer.
    if (unorm8) cmd.DisableShaderKeyword("LUT_UNORM8");
}

void DataColorGrading::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                              const Engine::RenderTargetIdentifier& target) {
    auto mat = GetMaterial();
    cmd.SetGlobalFloat("_blend", 1.0f);
    // Text that gave no table is treated like no import, so the layer is still graded from the
    // parameters.
    if (CubeFile.empty() || !cubeTex_) {
        cmd.SetGlobalInt("_lut_space", 0);
        CheckInternalLogLut();
        if (!internalLogLut_ || !mat) {
            Engine::Log::Once(Engine::LogType::Error,
                              "colour grading: no look-up table target or material; the layer is not graded");
            // An ungraded copy still fills the target, so the layer stays visible when grading
            // cannot run.
            cmd.Blit(source, target);
            return;
        }
        BakeLut(cmd);
        SetMaskGlobals(cmd, source);
        cmd.SetGlobalTexture("_Lut3D", internalLogLut_);
        cmd.SetGlobalTexture("_SourceTex", source);
        const float w = static_cast<float>(internalLogLut_->Width());
        // One over the table's width and the width minus one: 1/33 and 32 for the baked table. The
        // other branch derives them from the imported table, whose size may differ.
        cmd.SetGlobalVector("_Lut3D_Params", glm::vec4(1.0f / w, w - 1.0f, 0.0f, 0.0f));
        // Exposure is in stops and is applied at draw time, outside the baked table: 1 gives 2, 0
        // gives 1 and -1 gives 0.5.
        cmd.SetGlobalFloat("_PostExposure", std::exp2(FloatOf(*this, "_tone/_exposure", 0.0f)));
    } else {
        if (!mat) {
            cmd.Blit(source, target);
            return;
        }
        SetMaskGlobals(cmd, source);
        cmd.SetGlobalInt("_lut_space", 1);
        // An imported table replaces the tone settings too, so exposure is set to the neutral
        // factor rather than read from the parameters.
        cmd.SetGlobalFloat("_PostExposure", 1.0f);
        cmd.SetGlobalTexture("_Lut3D", cubeTex_);
        cmd.SetGlobalTexture("_SourceTex", source);
        const float size = static_cast<float>(cubeTex_->Width());
        cmd.SetGlobalVector("_Lut3D_Params", glm::vec4(1.0f / size, size - 1.0f, 0.0f, 0.0f));
    }
    cmd.Blit(source, target, mat);
}

} // namespace Quorvel::Data
