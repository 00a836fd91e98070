// Work written down instead of run: equal work from equal state describes equally, any change of
// what the programs read or of a picture they sample describes differently, nothing is drawn while
// describing, and work that cannot be followed gives no description.
#include "GpuTestContext.h"

#include "engine/gpu/Globals.h"
#include "engine/gpu/Graphics.h"
#include "engine/gpu/Shader.h"
#include "engine/gpu/TempTargets.h"
#include "engine/gpu/Texture.h"
#include "engine/gpu/WorkDescription.h"
#include "engine/mesh/Mesh.h"

#include <cmath>
#include <functional>

using namespace Engine;
using namespace QvTest;

namespace {
// The tint is set on the material and the gain is left to the globals, so a test can change either
// source of a uniform on its own.
std::shared_ptr<Shader> Tint() {
    return Shader::FromSource("Test/describe", R"(#pass 0
#fragment
uniform sampler2D _MainTex;
uniform vec4 _tint;
uniform float _gain;
void main() { qv_FragColor = texture(_MainTex, v_uv) * _tint * _gain; }
)");
}

// Runs the work between Begin and End, so its draws are recorded instead of carried out. The
// result is empty when something in the work could not be followed, so callers test it before
// reading it.
std::optional<WorkDescription> Describe(const std::function<void()>& work) {
    WorkDescription::Begin();
    work();
    return WorkDescription::End();
}
} // namespace

TEST_F(GpuTest, EqualWorkDescribesEquallyAndEveryChangeOfWhatItReadsDiffers) {
    auto shader = Tint();
    ASSERT_NE(shader, nullptr);
    auto source = FilledTarget(8, 8, {1, 1, 1, 1});
    auto out = FilledTarget(8, 8, {0, 0, 0, 0});
    Material m(shader);
    m.SetVector("_tint", {1, 0.5f, 0.25f, 1});
    Globals::SetFloat("_gain", 1.0f);
    auto work = [&] { Graphics::Blit(source, out, &m); };
    const auto base = Describe(work);
    ASSERT_TRUE(base);
    ASSERT_TRUE(Describe(work));
    EXPECT_EQ(Describe(work)->text, base->text) << "the same work from the same state";

    const struct {
        const char* what;
        std::function<void()> change, undo;
    } changes[] = {
        {"a material value by one step",
         [&] {
             // The next float after 0.5 differs in its last bit only, so a description that wrote
             // values with rounded decimals would miss this change.
             m.SetVector("_tint", {1, std::nextafter(0.5f, 1.0f), 0.25f, 1});
         },
         [&] {
             m.SetVector("_tint", {1, 0.5f, 0.25f, 1});
         }},
        {"a global the program reads", [&] { Globals::SetFloat("_gain", 0.5f); },
         [&] { Globals::SetFloat("_gain", 1.0f); }},
        {"new pixels in the sampled picture",
         [&] {
             // This runs outside Describe and really draws. Its undo is empty, so the source stays
             // green from here on.
             Graphics::Blit(FilledTarget(8, 8, {0, 1, 0, 1}), source);
         },
         [] {}},
    };
    // Holds the description of the state just before each change. It is taken again after every
    // undo, because an undo need not bring back the state that base was made from.
    std::string last = base->text;
    for (const auto& c : changes) {
        c.change();
        const auto changed = Describe(work);
        ASSERT_TRUE(changed) << c.what;
        EXPECT_NE(changed->text, last) << c.what;
        c.undo();
        last = Describe(work)->text;
    }
}

TEST_F(GpuTest, DescribedWorkDrawsNothingAndNamesWhatItWrote) {
    auto shader = Tint();
    auto source = FilledTarget(8, 8, {1, 1, 1, 1});
    auto out = FilledTarget(8, 8, {0, 0, 1, 1});
    Material m(shader);
    m.SetVector("_tint", {1, 0, 0, 1});
    Globals::SetFloat("_gain", 1.0f);
    // Pixels and write count are both taken beforehand. The count would also catch a write that
    // happened to leave the same pixels.
    const auto before = out->ReadRGBA8();
    const auto writes = out->Writes();
    const auto d = Describe([&] {
        // A temporary taken by the work is its own: drawn into, then read, then copied out.
        RenderTextureDesc desc;
        desc.width = desc.height = 8;
        // The temporary is written before it is read, so its content comes from the work itself
        // and it counts neither as an input nor as an output.
        auto temp = TempTargets::Acquire("describe_temp", desc);
        Graphics::Blit(source, temp, &m);
        Graphics::Blit(temp, out);
        // Clearing the source after it was sampled puts it in both lists: read for the first blit,
        // written for this clear.
        Graphics::SetRenderTarget(source);
        Graphics::ClearRenderTarget(false, true, {0, 0, 0, 0});
        TempTargets::Release("describe_temp");
    });
    ASSERT_TRUE(d);
    EXPECT_EQ(out->ReadRGBA8(), before) << "nothing was drawn";
    EXPECT_EQ(out->Writes(), writes);
    ASSERT_EQ(d->written.size(), 2u) << "the output and the cleared source; not the work's own temporary";
    // Targets are listed in the order the work first wrote them, the output before the source.
    EXPECT_EQ(d->written[0].target, out);
    // A target that was drawn into has no single colour to report, while one that was just cleared
    // carries its clear colour.
    EXPECT_FALSE(d->written[0].clearedTo);
    EXPECT_EQ(d->written[1].target, source);
    ASSERT_TRUE(d->written[1].clearedTo);
    EXPECT_EQ(*d->written[1].clearedTo, glm::vec4(0.0f));
    EXPECT_EQ(d->read.size(), 1u) << "the source, read before it was cleared";
    // End must switch recording off, or later draws would be written down instead of run.
    EXPECT_FALSE(WorkDescription::Active());
}

// Each case holds one kind of work that makes the whole description empty, and the last check
// shows that such a failure does not carry over to the next run.
TEST_F(GpuTest, WorkThatCannotBeFollowedHasNoDescription) {
    auto out = FilledTarget(8, 8, {0, 0, 0, 0});
    auto uploaded = Texture2D::Create(2, 2);
    const std::uint8_t px[4] = {255, 0, 0, 255};
    uploaded->SetPixel32(0, 0, px);
    uploaded->Apply();
    auto mesh = Mesh::Create();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    mesh->SetIndices({0, 1, 2});
    Material copy(Tint());
    // This shader writes to an image as well as to its render target, so the target alone does not
    // tell what the draw changed.
    Material stores(Shader::FromSource("Test/stores", R"(#pass 0
#fragment
layout(binding = 0, rgba8) writeonly uniform highp image2D _marks;
void main() {
    imageStore(_marks, ivec2(gl_FragCoord.xy), vec4(1.0));
    qv_FragColor = vec4(1.0);
}
)"));
    RenderTextureDesc marksDesc;
    marksDesc.width = marksDesc.height = 8;
    marksDesc.randomWrite = true;
    stores.SetTexture("_marks", RenderTexture::Create(marksDesc));
    const struct {
        const char* what;
        std::function<void()> work;
    } cases[] = {
        {"an uploaded picture", [&] { Graphics::Blit(uploaded, out); }},
        {"a mesh",
         [&] {
             // Setting the target is not what defeats the description, since the work in the test
             // above does that too; the mesh draw is.
             Graphics::SetRenderTarget(out);
             Graphics::DrawMesh(*mesh, glm::mat4(1.0f), copy);
         }},
        {"a depth clear",
         [&] {
             Graphics::SetRenderTarget(out);
             // The first argument asks for the depth clear. The colour-only clear in the test
             // above, with false there, can be described.
             Graphics::ClearRenderTarget(true, true, glm::vec4(0.0f));
         }},
        {"the window", [&] { Graphics::Blit(out, nullptr); }},
        {"a picture the program stores into",
         [&] {
             Graphics::Blit(out, FilledTarget(8, 8, {0, 0, 0, 0}), &stores);
         }},
    };
    for (const auto& c : cases) EXPECT_FALSE(Describe(c.work)) << c.what;
    // A plain blit between two render targets is described again after five failures in a row.
    EXPECT_TRUE(Describe([&] { Graphics::Blit(out, FilledTarget(8, 8, {0, 0, 0, 0})); })) << "and then work again";
}
