#include "GpuTestContext.h"

#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/Graphics.h"
#include "engine/gpu/Shader.h"
#include "engine/gpu/TempTargets.h"
#include "engine/gpu/Texture.h"

#include <functional>

using namespace Engine;
using QvTest::ExpectPixelNear;
using QvTest::GpuTest;
using QvTest::PixelAt;

namespace {
std::shared_ptr<Shader> AddShader() {
    // Adds _Color to what it samples (so reading the target it draws into is visible).
    return Shader::FromSource("Test/add", R"(#pass 0
#fragment
uniform sampler2D _MainTex;
uniform vec4 _Color;
void main() { qv_FragColor = texture(_MainTex, v_uv) + _Color; }
)");
}
} // namespace

TEST_F(GpuTest, RecordedCommandsRunInOrderAndTheRunIsDumped) {
    auto target = RenderTexture::Create(4, 4);
    target->SetName("out");
    CommandBuffer cmd("test");
    cmd.SetRenderTarget(target);
    cmd.ClearRenderTarget(false, true, {0, 0, 0, 1});
    cmd.GetTemporaryRT("tmp", 4, 4, 16, FilterMode::Bilinear, TextureFormat::RGBA8, 1);
    cmd.SetRenderTarget("tmp");
    cmd.ClearRenderTarget(true, true, {0.5f, 0, 0, 1});
    cmd.SetGlobalColor("_Color", {0, 0.25f, 0, 0});
    Material add(AddShader());
    cmd.Blit("tmp", target, &add, 0);
    cmd.ReleaseTemporaryRT("tmp");
    EXPECT_EQ(cmd.Size(), 8u);
    EXPECT_NE(cmd.Dump().find("Blit tmp -> out mat Test/add pass 0"), std::string::npos) << cmd.Dump();
    // Nothing ran yet.
    EXPECT_EQ(TempTargets::HeldCount("tmp"), 0);
    cmd.Execute();
    ExpectPixelNear(PixelAt(target->ReadRGBA8(), 4, 1, 1), {128, 64, 0, 255});
    EXPECT_EQ(TempTargets::HeldCount("tmp"), 0);
    const std::string run = cmd.LastRun();
    EXPECT_NE(run.find("GetTemporaryRT tmp 4x4 RGBA8 depth16 bilinear"), std::string::npos) << run;
    EXPECT_NE(run.find("SetGlobalColor _Color = (0,0.25,0,0)"), std::string::npos) << run;
    EXPECT_NE(run.find("ReleaseTemporaryRT tmp\n"), std::string::npos) << run;
    cmd.Clear();
    EXPECT_TRUE(cmd.Empty());
}

TEST_F(GpuTest, MaterialIsSnapshotWhenTheDrawIsRecorded) {
    auto target = QvTest::FilledTarget(2, 2, {0, 0, 0, 0});
    auto shader = Shader::FromSource(
        "Test/c", "#pass 0\n#fragment\nuniform vec4 _Color;\nvoid main(){ qv_FragColor = _Color; }\n");
    Material m(shader);
    m.SetColor("_Color", {1, 0, 0, 1});
    CommandBuffer cmd;
    cmd.Blit(RenderTargetIdentifier(), target, &m, 0);
    m.SetColor("_Color", {0, 0, 1, 1}); // too late for the recorded draw
    cmd.Execute();
    ExpectPixelNear(PixelAt(target->ReadRGBA8(), 2, 0, 0), {255, 0, 0, 255}, 0);
}

TEST_F(GpuTest, TargetDroppedByItsOwnerBeforeExecutionStaysAliveForTheCommands) {
    auto src = QvTest::FilledTarget(2, 2, {0, 1, 0, 1});
    auto dst = RenderTexture::Create(2, 2);
    CommandBuffer cmd;
    cmd.Blit(src, dst);
    std::weak_ptr<RenderTexture> watch = src;
    src.reset(); // the owner destroys its handle while the command still refers to it
    EXPECT_FALSE(watch.expired());
    cmd.Execute();
    ExpectPixelNear(PixelAt(dst->ReadRGBA8(), 2, 0, 0), {0, 255, 0, 255}, 0);
    cmd.Clear();
    EXPECT_TRUE(watch.expired());
}

TEST_F(GpuTest, TemporaryNameTakenTwiceNestsAndTheInnerReleaseKeepsTheOuter) {
    auto out = RenderTexture::Create(4, 4);
    CommandBuffer cmd;
    cmd.GetTemporaryRT("T", 4, 4);
    cmd.SetRenderTarget("T");
    cmd.ClearRenderTarget(false, true, {1, 0, 0, 1});
    cmd.GetTemporaryRT("T", 8, 8); // an inner user of the same name
    cmd.SetRenderTarget("T");
    cmd.ClearRenderTarget(false, true, {0, 0, 1, 1});
    cmd.ReleaseTemporaryRT("T");
    cmd.Blit("T", out); // the outer holder again, with its own picture
    cmd.SetGlobalTexture("_seen", "T");
    cmd.ReleaseTemporaryRT("T");
    cmd.ReleaseTemporaryRT("T"); // one too many: logged, harmless
    cmd.Execute();
    ExpectPixelNear(PixelAt(out->ReadRGBA8(), 4, 0, 0), {255, 0, 0, 255}, 0);
    EXPECT_EQ(Globals::Properties().GetTexture("_seen")->Width(), 4);
    EXPECT_EQ(TempTargets::HeldCount("T"), 0);
    EXPECT_FALSE(Globals::Properties().Has("T")); // the name's global goes with its last holder
    EXPECT_NE(cmd.LastRun().find("ReleaseTemporaryRT T (not held)"), std::string::npos);
}

TEST_F(GpuTest, TemporariesLeftHeldAreReleasedWhenTheRunEndsUnlessKept) {
    CommandBuffer cmd;
    cmd.GetTemporaryRT("left", 4, 4);
    cmd.Execute(true); // a flush in the middle of a recording keeps it
    EXPECT_EQ(TempTargets::HeldCount("left"), 1);
    cmd.Clear();
    cmd.SetRenderTarget("left"); // still usable by the rest of the recording
    cmd.ClearRenderTarget(false, true, {0, 1, 0, 1});
    cmd.Execute();
    EXPECT_EQ(cmd.LastRun().find("(missing)"), std::string::npos) << cmd.LastRun();
    EXPECT_EQ(TempTargets::HeldCount("left"), 0);
    // Every frame that forgets a release does not pile up targets.
    for (int frame = 0; frame < 5; ++frame) {
        CommandBuffer f;
        f.GetTemporaryRT("forgotten", 4, 4);
        f.Execute();
        TempTargets::NextFrame();
    }
    EXPECT_EQ(TempTargets::HeldCount("forgotten"), 0);
    EXPECT_LE(TempTargets::PoolSize(), 3u);
}

TEST_F(GpuTest, ReleasedTemporaryStillReferencedIsNotReusedUnderAnotherName) {
    auto outB = RenderTexture::Create(4, 4);
    CommandBuffer cmd;
    cmd.GetTemporaryRT("A", 4, 4);
    cmd.SetRenderTarget("A");
    cmd.ClearRenderTarget(false, true, {0, 1, 0, 1});
    cmd.SetGlobalTexture("_kept", "A");
    cmd.ReleaseTemporaryRT("A");
    cmd.GetTemporaryRT("B", 4, 4); // same description: must not get A's target while "_kept" sees it
    cmd.SetRenderTarget("B");
    cmd.ClearRenderTarget(false, true, {1, 0, 0, 1});
    cmd.Blit("B", outB);
    cmd.ReleaseTemporaryRT("B");
    cmd.Execute();
    auto kept = std::dynamic_pointer_cast<RenderTexture>(Globals::Properties().GetTexture("_kept"));
    ASSERT_NE(kept, nullptr);
    ExpectPixelNear(PixelAt(kept->ReadRGBA8(), 4, 0, 0), {0, 255, 0, 255}, 0);
    ExpectPixelNear(PixelAt(outB->ReadRGBA8(), 4, 0, 0), {255, 0, 0, 255}, 0);
}

TEST_F(GpuTest, MissingTargetsAreReportedInTheRunAndSkipped) {
    auto dst = QvTest::FilledTarget(2, 2, {0, 0, 1, 1});
    CommandBuffer cmd;
    cmd.Blit("no_such_temp", dst);
    cmd.SetRenderTarget("also_missing");
    cmd.Execute();
    EXPECT_NE(cmd.LastRun().find("Blit no_such_temp -> "), std::string::npos);
    EXPECT_NE(cmd.LastRun().find("(missing)"), std::string::npos);
    ExpectPixelNear(PixelAt(dst->ReadRGBA8(), 2, 0, 0), {0, 0, 255, 255}, 0);
}

TEST_F(GpuTest, DrawReadingItsOwnTargetSamplesACopy) {
    auto rt = QvTest::FilledTarget(4, 4, {0.25f, 0, 0, 1});
    Material add(AddShader());
    add.SetColor("_Color", {0.25f, 0.5f, 0, 0});
    const int before = Graphics::FeedbackCopies();
    Graphics::Blit(rt, rt, &add, 0);
    EXPECT_EQ(Graphics::FeedbackCopies(), before + 1);
    ExpectPixelNear(PixelAt(rt->ReadRGBA8(), 4, 3, 3), {128, 128, 0, 255});
}

TEST_F(GpuTest, BlitsIntoAndOutOfArraySlices) {
    RenderTextureDesc d;
    d.width = d.height = 4;
    d.volumeDepth = 3;
    d.dimension = TextureDimension::Tex2DArray;
    auto arr = RenderTexture::Create(d);
    ASSERT_NE(arr, nullptr);
    auto red = QvTest::FilledTarget(4, 4, {1, 0, 0, 1});
    auto green = QvTest::FilledTarget(4, 4, {0, 1, 0, 1});
    CommandBuffer cmd;
    cmd.Blit(red, arr, nullptr, -1, 0, 0);
    cmd.Blit(green, arr, nullptr, -1, 0, 2);
    Material add(AddShader());
    add.SetColor("_Color", {0, 0, 0.5f, 0});
    cmd.Blit(arr, arr, &add, 0, 2, 1); // slice 2 -> slice 1 of the same array
    auto out = RenderTexture::Create(4, 4);
    cmd.Blit(arr, out, nullptr, -1, 1, 0);
    cmd.Execute();
    ExpectPixelNear(PixelAt(arr->ReadRGBA8(0), 4, 1, 1), {255, 0, 0, 255}, 0);
    ExpectPixelNear(PixelAt(arr->ReadRGBA8(2), 4, 1, 1), {0, 255, 0, 255}, 0);
    ExpectPixelNear(PixelAt(out->ReadRGBA8(), 4, 1, 1), {0, 255, 128, 255});
    EXPECT_NE(cmd.Dump().find("Blit " + arr->Label() + "[2] -> " + arr->Label() + "[1]"), std::string::npos)
        << cmd.Dump();
}

TEST_F(GpuTest, CopyTextureCopiesTexelsAndFallsBackToABlitAcrossSizes) {
    auto src = QvTest::FilledTarget(4, 4, {0.2f, 0.4f, 0.6f, 0.8f});
    auto same = RenderTexture::Create(4, 4);
    auto bigger = RenderTexture::Create(8, 8);
    auto msaa = RenderTexture::Create(4, 4, 24, TextureFormat::RGBA8, 4);
    CommandBuffer cmd;
    cmd.CopyTexture(src, same);
    cmd.CopyTexture(src, bigger);
    cmd.CopyTexture(src, msaa);
    cmd.Execute();
    for (auto& [rt, w] : std::vector<std::pair<std::shared_ptr<RenderTexture>, int>>{{same, 4}, {bigger, 8}, {msaa, 4}})
        ExpectPixelNear(PixelAt(rt->ReadRGBA8(), w, w - 1, w - 1), {51, 102, 153, 204});
}

TEST_F(GpuTest, VolumeTextureSliceCanBeBlitted) {
    auto vol = Texture3D::Create(2, 2, 3, TextureFormat::RGBA16F);
    ASSERT_NE(vol, nullptr);
    std::vector<float> v(2 * 2 * 3 * 4);
    for (int z = 0; z < 3; ++z)
        for (int i = 0; i < 4; ++i) {
            float* p = &v[(z * 4 + i) * 4];
            p[0] = z * 0.5f;
            p[1] = 0.25f;
            p[2] = 0;
            p[3] = 1;
        }
    ASSERT_TRUE(vol->SetPixelsFloat(v));
    vol->Apply();
    auto out = RenderTexture::Create(2, 2, 0, TextureFormat::RGBA32F);
    Graphics::Blit(vol, out, nullptr, -1, 2);
    auto px = out->ReadRGBAFloat();
    EXPECT_NEAR(px[0], 1.0f, 1e-3f);
    EXPECT_NEAR(px[1], 0.25f, 1e-3f);
}

// Resolving one sampler's texture (a new feedback copy, a multisample resolve) must not disturb the
// units already given to the others.
TEST_F(GpuTest, SamplersStayBoundWhenAnotherNeedsACopyOrAResolve) {
    auto shader = Shader::FromSource("Test/two_inputs", R"(#pass 0
#fragment
uniform sampler2D _A;
uniform sampler2D _B;
void main() { qv_FragColor = vec4(texture(_A, v_uv).r, texture(_B, v_uv).g, 0.0, 1.0); }
)");
    auto a = RenderTexture::Create(3, 5, 24, TextureFormat::RGBA8, 4); // multisampled
    Graphics::SetRenderTarget(a);
    Graphics::ClearRenderTarget(true, true, {1, 0, 0, 1});
    auto target = QvTest::FilledTarget(3, 5, {0, 1, 0, 1}); // an unusual size: its feedback copy is new
    Material m(shader);
    m.SetTexture("_A", a);
    m.SetTexture("_B", target);
    Graphics::Blit(nullptr, target, &m, 0);
    ExpectPixelNear(PixelAt(target->ReadRGBA8(), 3, 1, 2), {255, 255, 0, 255}, 0);
}

TEST_F(GpuTest, AHeldDrawIsRecordedBeforeTheFirstCommandThatUsesItsTextures) {
    auto target = RenderTexture::Create(4, 4), picture = RenderTexture::Create(1, 1);
    auto other = RenderTexture::Create(4, 4), other2 = RenderTexture::Create(4, 4);
    Material add(AddShader());
    Material readsTarget(AddShader());
    readsTarget.SetTexture("_Extra", target);
    struct Case {
        const char* name;
        std::function<void(CommandBuffer&)> record;
        bool recordsHeld;
    };
    const Case cases[] = {
        {"a global value", [&](CommandBuffer& c) { c.SetGlobalFloat("_x", 1.0f); }, false},
        {"a draw between other textures", [&](CommandBuffer& c) { c.Blit(other, other2, &add); }, false},
        {"a clear of another target",
         [&](CommandBuffer& c) {
             c.SetRenderTarget(other);
             c.ClearRenderTarget(false, true, glm::vec4(0.0f));
         },
         false},
        {"a draw from a temporary it took",
         [&](CommandBuffer& c) {
             c.GetTemporaryRT("t", 4, 4);
             c.Blit("t", other);
         },
         false},
        {"a draw reading the target", [&](CommandBuffer& c) { c.Blit(target, other); }, true},
        {"a draw into the target", [&](CommandBuffer& c) { c.Blit(other, target, &add); }, true},
        {"a material holding the target", [&](CommandBuffer& c) { c.Blit(other, other2, &readsTarget); }, true},
        {"a name it did not take", [&](CommandBuffer& c) { c.Blit("somewhere", other); }, true},
        {"the target bound", [&](CommandBuffer& c) { c.SetRenderTarget(target); }, true},
        {"the target as a global", [&](CommandBuffer& c) { c.SetGlobalTexture("_x", target); }, true},
        {"a copy into a picture it samples", [&](CommandBuffer& c) { c.CopyTexture(other, picture); }, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CommandBuffer cmd("test");
        cmd.Hold(target, [&cmd] { cmd.SetGlobalFloat("_held", 1.0f); });
        cmd.HeldSamples(picture);
        EXPECT_FALSE(cmd.Empty());
        k.record(cmd);
        const std::string dump = cmd.Dump();
        const size_t held = dump.find("SetGlobalFloat _held");
        EXPECT_EQ(held != std::string::npos, k.recordsHeld) << dump;
        if (k.recordsHeld) EXPECT_EQ(held, 0u) << "before the command: " << dump;
        cmd.Execute();
        EXPECT_NE(cmd.Dump().find("SetGlobalFloat _held"), std::string::npos) << "at the latest when it runs";
    }
    // Marked where it may run, it goes there, with the target the later commands were recorded
    // against bound again after it.
    {
        CommandBuffer cmd("test");
        other->SetName("other");
        other2->SetName("other2");
        cmd.SetRenderTarget(other);
        cmd.Hold(target, [&cmd] { cmd.SetGlobalFloat("_held", 1.0f); });
        cmd.HeldRunsHere();
        cmd.ClearRenderTarget(false, true, glm::vec4(0.0f));
        cmd.SetRenderTarget(other2);
        cmd.Blit(other, target, &add);
        EXPECT_EQ(cmd.Dump().substr(0, cmd.Dump().find("Blit")),
                  "SetRenderTarget other\nSetGlobalFloat _held = 1.000000\nSetRenderTarget other\n"
                  "ClearRenderTarget color (0,0,0,0)\nSetRenderTarget other2\n");
        // Not after a viewport of its own: the list would not restore it.
        cmd.Clear();
        cmd.SetRenderTarget(other);
        cmd.SetViewport(0, 0, 2, 2);
        cmd.Hold(target, [&cmd] { cmd.SetGlobalFloat("_held", 1.0f); });
        cmd.HeldRunsHere();
        cmd.ClearRenderTarget(false, true, glm::vec4(0.0f));
        cmd.RecordHeld();
        EXPECT_EQ(cmd.Dump(), "SetRenderTarget other\nSetViewport 0 0 2x2\nClearRenderTarget color (0,0,0,0)\n"
                              "SetGlobalFloat _held = 1.000000\n");
    }
    // A second hold records the first; a clear drops it.
    CommandBuffer cmd("test");
    cmd.Hold(target, [&cmd] { cmd.SetGlobalFloat("_first", 1.0f); });
    cmd.Hold(other, [&cmd] { cmd.SetGlobalFloat("_second", 1.0f); });
    EXPECT_TRUE(cmd.Holds(other.get()));
    EXPECT_EQ(cmd.Dump(), "SetGlobalFloat _first = 1.000000\n");
    cmd.Clear();
    EXPECT_TRUE(cmd.Empty());
    cmd.Execute();
    EXPECT_EQ(cmd.Dump(), "");
}

// A carried hold outlasts the recording's execution and clear: it is recorded in a later recording
// before the first command there that uses its textures, or by RecordHeld, never twice.
TEST_F(GpuTest, ACarriedHeldDrawWaitsForALaterRecording) {
    auto target = RenderTexture::Create(4, 4), other = RenderTexture::Create(4, 4);
    target->SetName("target");
    other->SetName("other");
    int recorded = 0;
    CommandBuffer cmd("test");
    cmd.SetRenderTarget(other);
    cmd.Hold(target, [&] {
        ++recorded;
        cmd.SetGlobalFloat("_held", 1.0f);
    });
    cmd.HeldRunsHere();
    cmd.CarryHeld();
    cmd.ClearRenderTarget(false, true, glm::vec4(0.0f));
    cmd.Execute();
    EXPECT_EQ(recorded, 0) << "not when the recording runs";
    cmd.Clear();
    EXPECT_TRUE(cmd.Holds(target.get()));
    // The next recording: a command that does not use it, then one that does.
    cmd.SetRenderTarget(other);
    cmd.ClearRenderTarget(false, true, glm::vec4(0.0f));
    EXPECT_EQ(recorded, 0);
    cmd.SetRenderTarget(target);
    EXPECT_EQ(recorded, 1);
    EXPECT_EQ(cmd.Dump(), "SetRenderTarget other\nClearRenderTarget color (0,0,0,0)\nKeepBound\n"
                          "SetGlobalFloat _held = 1.000000\nRestoreBound\nSetRenderTarget target\n");
    cmd.Execute();
    cmd.Clear();
    EXPECT_FALSE(cmd.Holds(target.get()));
    EXPECT_EQ(recorded, 1);
    // Taken by RecordHeld where the later recording wants it.
    cmd.Hold(target, [&] { cmd.SetGlobalFloat("_taken", 1.0f); });
    cmd.CarryHeld();
    cmd.Execute();
    cmd.Clear();
    cmd.SetRenderTarget(other);
    cmd.RecordHeld();
    EXPECT_EQ(cmd.Dump(), "SetRenderTarget other\nKeepBound\nSetGlobalFloat _taken = 1.000000\nRestoreBound\n");
}

// A carried draw recorded where a later recording draws into whatever is bound leaves that bound:
// the clear after it clears the bound target, not the carried draw's.
TEST_F(GpuTest, ACarriedHeldDrawLeavesTheBoundTargetBound) {
    auto target = QvTest::FilledTarget(4, 4, {0, 0, 0, 0}), other = QvTest::FilledTarget(4, 4, {0, 0, 1, 1});
    Material add(AddShader());
    CommandBuffer cmd("test");
    cmd.Hold(target, [&] { cmd.Blit(other, target); });
    cmd.CarryHeld();
    cmd.Execute();
    cmd.Clear();
    Graphics::SetRenderTarget(other);
    cmd.ClearRenderTarget(false, true, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f)); // the bound target, recorded unnamed
    cmd.Execute();
    ExpectPixelNear(PixelAt(target->ReadRGBA8(), 4, 1, 1), {0, 0, 255, 255}, 0);
    ExpectPixelNear(PixelAt(other->ReadRGBA8(), 4, 1, 1), {255, 0, 0, 255}, 0);
}
