// The extruded-text scene component on a bare scene: glyph objects with closed, bevelled meshes
// at the asked depth, the per-frame rebuild and modify rules, font fall-back and its bound, the
// renderer, physics and template settings on the glyphs, a font table that deletes nothing, and
// a frame drawn of the glyphs.
#include "FontFixtures.h"
#include "MeshChecks.h"

#include "core/Env.h"
#include "engine/app/Time.h"
#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/Material.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Templates.h"
#include "engine/ui/PngFile.h"
#include "project/FileManager.h"
#include "props/text/extrudo/ComponentCopy.h"
#include "props/text/extrudo/Extrudo.h"
#include "props/text/extrudo/ExtrudoFontHash.h"
#include "props/text/extrudo/ExtrudoRegistration.h"
#include "props/text/extrudo/GlyphMeshFilter.h"
#include "props/text/extrudo/StaticCoroutine.h"
#include "support/Gpu.h"
#include "ui/UiShots.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace QvTest {

namespace fs = std::filesystem;
using namespace Halvane::Extrudo;

namespace {
constexpr const char* kFont = "DejaVuSans.ttf";

void Frame() {
    Engine::Time::BeginFrame();
    Engine::Scene::Update();
    Engine::Scene::TickRoutines();
    Engine::Scene::LateUpdate();
    Engine::Scene::EndOfFrame();
    Engine::Time::EndFrame();
}

// A component a template can hand to every glyph.
struct Wobble : Engine::Component {
    float Amount = 0;
};
struct Script : Engine::Component {};

// A listener counting its messages.
struct Listener : Engine::Component, IExtrudoListener {
    int changed = 0;
    void ExtrudoChanged() override { ++changed; }
};
} // namespace

class ExtrudoScene : public ::testing::Test {
protected:
    void SetUp() override {
        fontPath = FindFont(kFont);
        if (fontPath.empty()) GTEST_SKIP() << kFont << " is not installed";
        readOnly = fs::temp_directory_path() / ("qv-extrudo-ro-" + std::to_string(::getpid()));
        fs::create_directories(readOnly / "Fonts");
        fs::create_symlink(fontPath, readOnly / "Fonts" / kFont);
        Quorvel::Project::FileManager::SetReadOnlyDataDir(readOnly.string());
        ExtrudoFontHash::Reset();
        Engine::Time::Reset();
    }
    void TearDown() override {
        Engine::Scene::Clear();
        ExtrudoFontHash::Reset();
        Quorvel::Project::FileManager::SetReadOnlyDataDir("");
        std::error_code ec;
        fs::remove_all(readOnly, ec);
        fs::remove_all(Quorvel::Env::FontDir(), ec); // this test process's own data folder
    }
    // A text object with the component, built once its first frame has run.
    Extrudo* Make(const std::u16string& text, float depth = 0.2f, float bevel = 0.03f, const char* font = kFont) {
        auto* o = Engine::SceneObject::Create("Text");
        auto* e = o->AddComponent<Extrudo>();
        e->MeshParameter->SetFontName(font);
        e->MeshParameter->SetText(text);
        e->MeshParameter->SetDepth(depth);
        e->MeshParameter->SetBevel(bevel);
        e->TextRenderingFinished.push_back([this](Extrudo&) { ++builds; });
        e->FontLoadingFailed.Add(
            [this](Extrudo&, const GenericEventArgs<std::string>& a) { failed.push_back(a.Value()); });
        Frame();
        return e;
    }
    static std::vector<Engine::SceneObject*> Glyphs(Extrudo* e) {
        std::vector<Engine::SceneObject*> out;
        for (auto* c : e->Owner()->Children())
            if (!c->IsDestroyPending()) out.push_back(c);
        return out;
    }
    std::string fontPath;
    fs::path readOnly;
    int builds = 0;
    std::vector<std::string> failed;
};

TEST_F(ExtrudoScene, EachVisibleGlyphGetsAClosedBevelledMeshAtTheAskedDepth) {
    Extrudo* e = Make(u"O I", 0.2f, 0.03f);
    EXPECT_GE(builds, 1);
    e->MeshParameter->SetHasBackface(true); // closed all round
    Frame();
    const auto glyphs = Glyphs(e);
    ASSERT_EQ(glyphs.size(), 2u) << "the space has no glyph object";
    for (Engine::SceneObject* g : glyphs) {
        SCOPED_TRACE(g->Name());
        auto* filter = g->GetComponent<GlyphMeshFilter>();
        ASSERT_NE(filter, nullptr);
        ASSERT_NE(filter->SharedMesh, nullptr);
        const Engine::Mesh& m = *filter->SharedMesh;
        EXPECT_EQ(m.SubMeshCount(), 3) << "front face (with the back), bevel, side";
        // Front at z = 0 facing -z; the side runs the asked depth between the front and back bevels.
        const Engine::Bounds& b = m.GetBounds();
        EXPECT_NEAR(b.min.z, 0.0f, 1e-5f);
        EXPECT_NEAR(b.max.z, 0.2f + 2 * 0.03f, 1e-4f);
        // A bevel folds over at tight concave corners; the O has none, so it is a clean shell.
        if (g == glyphs[0]) ExpectClosedSurface(m);
        EXPECT_GT(SignedVolume(m), 0.0);
        // The renderer has a material per part, in the parts' order: slot 0, slot 2 (bevel), slot 1.
        auto* r = g->GetComponent<GlyphRenderer>();
        ASSERT_NE(r, nullptr);
        const auto& slots = e->RenderParameter->Materials();
        ASSERT_EQ(r->Materials.size(), 3u);
        EXPECT_EQ(r->Materials[0], slots[0]);
        EXPECT_EQ(r->Materials[1], slots[2]);
        EXPECT_EQ(r->Materials[2], slots[1]);
    }
    // The letter O has a hole: its mesh has more side rings than the I's.
    EXPECT_GT(glyphs[0]->GetComponent<GlyphMeshFilter>()->SharedMesh->Indices(2).size(),
              glyphs[1]->GetComponent<GlyphMeshFilter>()->SharedMesh->Indices(2).size());

    // Flat text without bevel: one part, one material.
    Extrudo* flat = Make(u"I", 0.0f, 0.0f);
    const auto flatGlyphs = Glyphs(flat);
    ASSERT_EQ(flatGlyphs.size(), 1u);
    EXPECT_EQ(flatGlyphs[0]->GetComponent<GlyphMeshFilter>()->SharedMesh->SubMeshCount(), 1);
    EXPECT_EQ(flatGlyphs[0]->GetComponent<GlyphRenderer>()->Materials.size(), 1u);
}

TEST_F(ExtrudoScene, SettingsChangesModifyOrRebuildOnTheNextFrame) {
    Extrudo* e = Make(u"AB");
    Frame();
    auto font = [] {
        std::shared_ptr<ExtrudoFont> f;
        ExtrudoFontHash::FetchFont(kFont, [&](std::shared_ptr<ExtrudoFont> got) { f = got; });
        return f;
    };
    ASSERT_NE(font(), nullptr);
    const int settled = builds;
    // The same text again changes nothing.
    e->SetText(u"AB");
    Frame();
    EXPECT_EQ(builds, settled);
    // Another text: one modify, which keeps the font's front-face cache.
    auto cache = font()->GlyphMeshAttributesHash();
    e->SetText(u"ABC");
    Frame();
    Frame();
    EXPECT_EQ(builds, settled + 1);
    EXPECT_EQ(font()->GlyphMeshAttributesHash(), cache);
    EXPECT_EQ(Glyphs(e).size(), 3u);
    // The same font name again: a rebuild with a fresh cache.
    e->MeshParameter->SetFontName(kFont);
    Frame();
    EXPECT_EQ(builds, settled + 2);
    EXPECT_NE(font()->GlyphMeshAttributesHash(), cache);
    // A size change asks for a rebuild only; with the text changed too, a modify follows a frame later.
    e->LayoutParameter->SetSize(2.0f);
    Frame();
    Frame();
    EXPECT_EQ(builds, settled + 3);
    EXPECT_EQ(Glyphs(e).size(), 3u) << "the old glyph objects are gone";
    e->LayoutParameter->SetSize(1.5f);
    e->SetText(u"ABCD");
    Frame();
    EXPECT_EQ(builds, settled + 4);
    Frame();
    EXPECT_EQ(builds, settled + 5);
    Frame();
    EXPECT_EQ(builds, settled + 5);
    EXPECT_EQ(Glyphs(e).size(), 4u);
}

TEST_F(ExtrudoScene, AMissingFontFallsBackToTheFirstFontAndABrokenOneStopsRetrying) {
    Extrudo* e = Make(u"A", 0.2f, 0.0f, "Missing.ttf");
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_FALSE(failed.empty());
    EXPECT_EQ(failed.front(), "Missing.ttf");
    EXPECT_EQ(e->MeshParameter->FontName(), kFont) << "the first font of the persistent folder";
    EXPECT_EQ(Glyphs(e).size(), 1u);

    // An empty name reports no font and starts no request.
    failed.clear();
    ExtrudoFontHash::Reset();
    int none = 0;
    ExtrudoFontHash::FetchFont("", [&](std::shared_ptr<ExtrudoFont> f) { none += f ? 100 : 1; });
    EXPECT_EQ(none, 1);
    EXPECT_EQ(Halvane::Common::Utilities::StaticCoroutine::Instance()->RunningRoutineCount(), 0);
    // A name that leaves the fonts folder is refused.
    fs::create_directories(readOnly / "Fonts" / "sub");
    std::shared_ptr<ExtrudoFont> escaped;
    bool answered = false;
    ExtrudoFontHash::FetchFont("../Fonts/" + std::string(kFont), [&](std::shared_ptr<ExtrudoFont> f) {
        escaped = f;
        answered = true;
    });
    for (int i = 0; i < 3 && !answered; ++i) Frame();
    EXPECT_TRUE(answered);
    EXPECT_EQ(escaped, nullptr);

    // Only an unreadable font left: the builds stop after the bounded retries.
    Engine::Scene::Clear();
    std::error_code ec;
    fs::remove_all(Quorvel::Env::FontDir(), ec);
    fs::remove(readOnly / "Fonts" / kFont);
    std::ofstream(readOnly / "Fonts" / "Broken.ttf") << "not a font";
    ExtrudoFontHash::Reset();
    failed.clear();
    Extrudo* broken = Make(u"A", 0.2f, 0.0f, "Missing.ttf");
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(broken->MeshParameter->FontName(), "Broken.ttf");
    EXPECT_LE(failed.size(), static_cast<size_t>(2 + 2 * Extrudo::kMaxDefaultFontRetries));
    const size_t settled = failed.size();
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(failed.size(), settled) << "no build every frame";
    EXPECT_TRUE(Glyphs(broken).empty());
}

TEST_F(ExtrudoScene, TheFontTableAddsMissingFontsAndDeletesNothing) {
    const fs::path persistent = Quorvel::Env::FontDir();
    fs::create_directories(persistent / "English");
    std::ofstream(persistent / "English" / "Roboto.ttf") << "the program's copy";
    std::ofstream(persistent / "Mine.otf") << "the user's font";
    std::ofstream(persistent / kFont) << "kept as it is";
    std::ofstream(readOnly / "Fonts" / "Extra.otf") << "shipped";
    ExtrudoFontHash::RefreshFontHash();
    EXPECT_TRUE(fs::exists(persistent / "English" / "Roboto.ttf"));
    EXPECT_TRUE(fs::exists(persistent / "Mine.otf"));
    std::ifstream kept(persistent / kFont);
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "kept as it is") << "never overwritten";
    EXPECT_TRUE(fs::exists(persistent / "Extra.otf")) << "a missing one is copied";
    EXPECT_EQ(ExtrudoFontHash::GetAvailableFonts(), (std::vector<std::string>{kFont, "Extra.otf", "Mine.otf"}));
}

TEST_F(ExtrudoScene, PhysicsTemplateAndListenersReachTheGlyphsAfterABuild) {
    Extrudo* e = Make(u"AB");
    Frame(); // the renderer settings start modified: one more build
    auto& p = *e->PhysicsParameter;
    p.SetCreateRigidBody(true);
    p.SetRigidbodyMass(2.5f);
    p.SetRigidbodyUseGravity(true);
    p.SetCollider(ExtrudoPhysicsParameter::ColliderType::Box);
    p.SetColliderIsTrigger(true);
    p.SetColliderMaterial(PhysicsSurface{0.2f, 0.7f});
    auto* listener = Engine::SceneObject::Create("L")->AddComponent<Listener>();
    e->RegisterListener(listener);
    e->RegisterListener(listener);
    e->Rebuild();
    Frame();
    EXPECT_EQ(listener->changed, 2) << "each registration gets the message";
    for (Engine::SceneObject* g : Glyphs(e)) {
        auto* body = g->GetComponent<GlyphRigidBody>();
        ASSERT_NE(body, nullptr);
        EXPECT_FLOAT_EQ(body->Mass, 2.5f);
        EXPECT_TRUE(body->UseGravity);
        auto* box = g->GetComponent<GlyphBoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->IsTrigger);
        EXPECT_FLOAT_EQ(box->Surface->Bounce, 0.7f);
    }
    // A mesh collider that is not convex is never a trigger; none removes every collider.
    p.SetCollider(ExtrudoPhysicsParameter::ColliderType::Mesh);
    e->UpdatePhysics();
    Frame();
    for (Engine::SceneObject* g : Glyphs(e)) {
        ASSERT_EQ(g->GetComponents<GlyphCollider>().size(), 1u);
        auto* mesh = g->GetComponent<GlyphMeshCollider>();
        ASSERT_NE(mesh, nullptr);
        EXPECT_FALSE(mesh->IsTrigger);
        EXPECT_EQ(mesh->SharedMesh, g->GetComponent<GlyphMeshFilter>()->SharedMesh);
    }
    p.SetColliderIsConvex(true);
    e->UpdatePhysics();
    Frame();
    for (Engine::SceneObject* g : Glyphs(e)) EXPECT_TRUE(g->GetComponent<GlyphMeshCollider>()->IsTrigger);
    p.SetCollider(ExtrudoPhysicsParameter::ColliderType::None);
    p.SetCreateRigidBody(false);
    e->UpdatePhysics();
    Frame();
    for (Engine::SceneObject* g : Glyphs(e)) {
        EXPECT_TRUE(g->GetComponents<GlyphCollider>().empty());
        EXPECT_EQ(g->GetComponent<GlyphRigidBody>(), nullptr);
    }

    // A template's own components reach every glyph; its renderer (a kind glyphs keep) does not,
    // and a glyph's other component goes.
    Extensions::ComponentCopiers::Register<Wobble>([](const Wobble& f, Wobble& t) { t.Amount = f.Amount; });
    auto* templ = Engine::SceneObject::Create("Template");
    templ->AddComponent<Wobble>()->Amount = 0.4f;
    templ->AddComponent<GlyphRenderer>();
    const auto glyphs = Glyphs(e);
    glyphs[0]->AddComponent<Script>();
    e->AdditionalComponents->SetAdditionalComponentsObject(templ);
    e->UpdateAdditionalComponents();
    Frame();
    for (Engine::SceneObject* g : glyphs) {
        EXPECT_EQ(g->GetComponent<Script>(), nullptr);
        ASSERT_NE(g->GetComponent<Wobble>(), nullptr);
        EXPECT_FLOAT_EQ(g->GetComponent<Wobble>()->Amount, 0.4f);
        EXPECT_EQ(g->GetComponents<GlyphRenderer>().size(), 1u);
        EXPECT_NE(g->GetComponent<GlyphMeshFilter>(), nullptr);
    }
    e->UnRegisterListener(listener);
    e->Rebuild();
    Frame();
    EXPECT_EQ(listener->changed, 3);
    // An object made from the scene template carries the component.
    Engine::SceneObject* made = Engine::Templates::Instantiate(kExtrudoTemplate);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->GetComponent<Extrudo>(), nullptr);
}

TEST_F(ExtrudoScene, TheBoundsReachTheOriginAndAFrameOfTheGlyphsIsDrawn) {
    if (!SharedGfx()) GTEST_SKIP() << "no EGL";
    Extrudo* e = Make(u"Qv", 0.3f, 0.04f);
    auto red = Engine::Material::Create("Standard"), grey = Engine::Material::Create("Standard"),
         gold = Engine::Material::Create("Standard");
    red->SetColor("_Color", {0.9f, 0.15f, 0.1f, 1});
    grey->SetColor("_Color", {0.5f, 0.5f, 0.55f, 1});
    gold->SetColor("_Color", {0.95f, 0.75f, 0.2f, 1});
    const ExtrudoRenderParameter::Materials3 slots{red, grey, gold};
    e->RenderParameter->SetMaterials(&slots);
    const ExtrudoRenderParameter::Materials3 two{red, grey};
    e->RenderParameter->SetMaterials(&two); // refused: not three
    e->RenderParameter->SetMaterials(nullptr);
    Frame();
    Frame();
    ASSERT_EQ(e->RenderParameter->Materials()[0], red);

    const Engine::Bounds near = e->GetBounds();
    EXPECT_GT(near.max.x, 1.0f);
    e->Owner()->SetLocalPosition({50, 20, 0});
    const Engine::Bounds far = e->GetBounds();
    EXPECT_LE(far.min.x, 0.0f) << "the box reaches the origin";
    EXPECT_GT(far.max.x, 50.0f);
    e->Owner()->SetLocalPosition({0, 0, 0});

    // Seen from in front (towards +z), the text reading left to right.
    const int W = 320, H = 160;
    auto target = Engine::RenderTexture::Create(W, H, 24);
    const glm::vec3 c = near.Center();
    const glm::mat4 view = glm::lookAt(glm::vec3(c.x + 0.6f, c.y + 0.5f, -4.0f), glm::vec3(c.x, c.y, 0), {0, 1, 0});
    const glm::mat4 proj = glm::scale(glm::mat4(1), {-1, 1, 1}) *
                           glm::perspective(glm::radians(35.0f), 2.0f, 0.1f, 50.0f);
    Engine::CommandBuffer cmd;
    cmd.SetRenderTarget(target);
    cmd.ClearRenderTarget(true, true, {0.08f, 0.08f, 0.1f, 1});
    cmd.SetViewport(0, 0, W, H);
    cmd.SetViewProjectionMatrices(view, proj);
    for (Engine::SceneObject* g : Glyphs(e)) {
        auto* f = g->GetComponent<GlyphMeshFilter>();
        auto* r = g->GetComponent<GlyphRenderer>();
        for (int s = 0; s < f->SharedMesh->SubMeshCount(); ++s)
            cmd.DrawMesh(f->SharedMesh, g->LocalToWorldMatrix(), *r->Materials[static_cast<size_t>(s)], s);
    }
    cmd.Execute();
    const auto px = target->ReadRGBA8();
    ASSERT_TRUE(Engine::UI::WritePngFile(ShotPath("extrudo-text.png"), W, H, px));
    int front = 0, edge = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        front += px[i] > 120 && px[i + 1] < 60;                  // red faces
        edge += px[i] > 120 && px[i + 1] > 90 && px[i + 2] < 80; // gold bevels
    }
    EXPECT_GT(front, W * H / 50) << "the front faces show";
    EXPECT_GT(edge, 50) << "and the bevels round them";
}

} // namespace QvTest
