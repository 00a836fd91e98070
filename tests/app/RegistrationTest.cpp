// The program's registration reaches every stored class, pass and menu entry, and may run twice.
#include "app/Registration.h"
#include "core/Util.h"
#include "model/nodes/NodeServices.h"
#include "engine/serial/TypeInfo.h"
#include "ops/OPNewProp.h"
#include "render/RenderCommand.h"
#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <typeinfo>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Every name given to QV_SERIAL_REGISTER in the program's own folders.
std::vector<std::string> StoredClassNames() {
    // The resource folder's parent is taken as the root of the source tree, so the names come from
    // the sources on disk and not from a list kept in this test.
    const fs::path root = fs::path(QvTest::ResourceDir()).parent_path();
    // Group 1 captures the quoted second argument. Because \s also matches line breaks, a macro
    // call split over lines is still found. The backslash before the last quote keeps the group's
    // closing bracket and that quote from ending the raw string early.
    const std::regex decl(R"(QV_SERIAL_REGISTER\(\s*\w+\s*,\s*"([^"]+)\")");
    std::vector<std::string> names;
    for (const char* dir : {"engine", "core", "model", "render", "media", "project", "ops", "props", "vision"}) {
        // Iterating a folder that does not exist would throw, so it is skipped. A wrong root
        // therefore yields an empty list, which the count check in ExpectEveryStoredClassFound
        // turns into a failure.
        if (!fs::exists(root / dir)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
            if (e.path().extension() != ".cpp") continue;
            std::ifstream in(e.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            // The iterator keeps positions inside s, so the text has to stay in a named string for
            // the whole loop. The default-constructed end marks that no match is left.
            for (std::sregex_iterator it(s.begin(), s.end(), decl), end; it != end; ++it) names.push_back((*it)[1]);
        }
    }
    return names;
}

// ASSERT_GT returns from this function only, not from the calling test. It is needed because the
// loop over an empty list would pass without checking a single name.
void ExpectEveryStoredClassFound() {
    const auto names = StoredClassNames();
    ASSERT_GT(names.size(), 80u) << "the source folders were not found";
    for (const auto& n : names) EXPECT_NE(Engine::Serial::Registry::Find(n), nullptr) << n << " is not registered";
}

TEST(Registration, EveryStoredClassOfTheProgramIsFoundByName) { ExpectEveryStoredClassFound(); }

using Quorvel::Renderer::ERenderCommand;
using Quorvel::Renderer::RenderCommand;

constexpr ERenderCommand kPasses[] = {ERenderCommand::TexSource,  ERenderCommand::Transform2D,
                                      ERenderCommand::ViewRender, ERenderCommand::Blend,
                                      ERenderCommand::Effect,     ERenderCommand::ColorGrading,
                                      ERenderCommand::ColorCurve, ERenderCommand::Shape,
                                      ERenderCommand::ShapeMask,  ERenderCommand::Mesh};
constexpr const char* kMenus[] = {"_NewProp/_ColorCorrection/_ColorGrading",
                                  "_NewProp/_ColorCorrection/_ColorCurve",
                                  "_NewProp/_ColorCorrection/_HSLCurve",
                                  "_NewProp/_ColorCorrection/_HSLAdjust",
                                  "_NewProp/_Mask/_ShapeMask",
                                  "_NewProp/_TextEffect/_TextCircularWarp",
                                  "_NewProp/_TextEffect/_Counter",
                                  "_NewProp/_TextEffect/_TextPathWarp"};

// A kind without a registered pass falls back to the plain base command.
bool HasOwnPass(ERenderCommand kind) {
    // The null test comes first because typeid reads the dynamic type through the dereferenced
    // pointer.
    auto pass = RenderCommand::Create(kind, nullptr);
    return pass && typeid(*pass) != typeid(RenderCommand);
}

TEST(Registration, EveryPassAndMenuEntryIsThere) {
    for (auto kind : kPasses) EXPECT_TRUE(HasOwnPass(kind)) << static_cast<int>(kind);
    for (const char* path : kMenus) EXPECT_TRUE(Quorvel::Ops::OPNewProp::HasProp(path)) << path;
}

TEST(Registration, RunningItAgainChangesNothing) {
    // The address is kept from before the second run, so an entry that was replaced shows up as
    // well as one that was lost.
    const auto* before = Engine::Serial::Registry::Find("Quorvel.Data.DataColorGrading");
    Quorvel::RegisterAll();
    EXPECT_EQ(Engine::Serial::Registry::Find("Quorvel.Data.DataColorGrading"), before);
    for (auto kind : kPasses) EXPECT_TRUE(HasOwnPass(kind)) << static_cast<int>(kind);
    for (const char* path : kMenus) EXPECT_TRUE(Quorvel::Ops::OPNewProp::HasProp(path)) << path;
    ExpectEveryStoredClassFound();
}

} // namespace

namespace {

// Screen offsets convert against the viewport the model draws for, as the program wires it.
TEST(Registration, ScreenOffsetsAreMeasuredAgainstTheViewport) {
    auto& nodes = Quorvel::Logic::NodeServices::Get();
    // NodeServices is shared by the whole process, so the callback is copied here and put back at
    // the end; otherwise later tests would measure against 400 by 200.
    const auto saved = nodes.ViewportSize;
    nodes.ViewportSize = [] { return glm::vec2(400.0f, 200.0f); };
    // 100 / 400 and 50 / 200 both give 0.25. The sides differ in length, so swapping the axes
    // would give 0.5 and 0.125 instead.
    const glm::vec2 n = Quorvel::Util::NormScreen({100.0f, 50.0f});
    EXPECT_FLOAT_EQ(n.x, 0.25f);
    EXPECT_FLOAT_EQ(n.y, 0.25f);
    const glm::vec2 px = Quorvel::Util::DeNormScreen({0.5f, 0.5f});
    EXPECT_FLOAT_EQ(px.x, 200.0f);
    EXPECT_FLOAT_EQ(px.y, 100.0f);
    nodes.ViewportSize = saved;
}

} // namespace
