#include "TextLayoutFixture.h"
#include "draw/DrawFixture.h"

#include "model/ProjectConfig.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PPath.h"
#include "props/text/DataTextCircularWarp.h"
#include "props/text/DataTextCounter.h"
#include "props/text/DataTextPathWarp.h"
#include "props/text/ViewText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Quorvel::Data::DataTextCircularWarp;
using Quorvel::Data::DataTextCounter;
using Quorvel::Data::DataTextPathWarp;
using Quorvel::Text::ViewText;

TEST(TextCounter, FormatsTruncatedNumbersWithOptionalZeroFill) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float start, end, progress;
        bool pad;
        const char* text;
    } cases[] = {
        {0, 100, 0.5f, false, "50"},
        {0, 100, 0.07f, true, "007"},
        {0, 5, 1, true, "5"},
        {10.9f, 20.9f, 0, false, "10"},
        {0, 100, 2.0f, false, "100"},
        {0, 100, -1.0f, false, "0"},
        {-5, 100, 0, true, "0-5"}, // the zeros go in front of the sign
        {inf, 0, 0, false, "-2147483648"},
        {0, 100, std::nanf(""), false, "-2147483648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataTextCounter::Format(c.start, c.end, c.progress, c.pad), c.text)
            << c.start << " " << c.end << " " << c.progress;
}

TEST(TextCounter, ReadsItsParametersWithDefaults) {
    DataTextCounter counter(nullptr);
    EXPECT_EQ(counter.CounterText(0.0f), "0");
    counter.Get<Quorvel::Data::PFloat>("_counter_progress")->Set(0.5f, false);
    EXPECT_EQ(counter.CounterText(0.0f), "50");
    counter.Get<Quorvel::Data::PFloat>("_counter_progress")->Set(3.0f, false); // clamped on set
    EXPECT_EQ(counter.CounterText(0.0f), "100");
}

TEST(TextCircularWarp, StandsCharactersOnARingSpacedByIndex) {
    auto info = QvTest::MakeLayout(U"ABCD");
    const float r = 1.5f;
    DataTextCircularWarp::UpdateCircular(info, r, 0.0f);
    // Turned by 360, 270, 180 and 90 degrees about y: Q(0, 0, -1) = (-sin, 0, -cos).
    const glm::vec3 expected[] = {{0, 0, -r}, {r, 0, 0}, {0, 0, r}, {-r, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 c = QvTest::QuadCentre(info, i);
        EXPECT_NEAR(glm::length(c - expected[i]), 0.0f, 1e-5f) << i;
    }
    // Offsets from the centre turn with the character: B (270 degrees) has its BL corner at
    // d = (-0.5, -1, 0) turned to (0, -1, -0.5).
    const glm::vec3 bl = info.meshInfo[0].vertices[4];
    EXPECT_NEAR(glm::length(bl - glm::vec3(r, -1.0f, -0.5f)), 0.0f, 1e-5f);
}

TEST(TextCircularWarp, SkipsCharactersWithoutAQuad) {
    auto info = QvTest::MakeLayout(U"A B");
    info.characterInfo[2].vertexIndex = 6; // points half past the array: must not be touched
    const auto before = info.meshInfo[0].vertices;
    DataTextCircularWarp::UpdateCircular(info, 1.0f, 0.0f);
    EXPECT_NE(info.meshInfo[0].vertices[0], before[0]);
    EXPECT_EQ(info.meshInfo[0].vertices[4], before[4]);
    EXPECT_EQ(info.meshInfo[0].vertices.size(), before.size());
}

// On the draw fixture for its project resolution, which places path points in the target.
class TextPathWarpTest : public QvTest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        ViewText::RegisterTemplate();
        obj = Engine::Templates::Instantiate(ViewText::kTemplate);
        view = obj->GetComponent<ViewText>();
        ASSERT_TRUE(view);
        w = static_cast<float>(Quorvel::ProjectConfig::Instance().ResWidth());
        h = static_cast<float>(Quorvel::ProjectConfig::Instance().ResHeight());
        fix = glm::normalize(glm::vec2(w, h));
    }
    void TearDown() override {
        Engine::SceneObject::DestroyImmediate(obj);
        DrawTest::TearDown();
    }

    // A path through anchors given in the path's own space (no handles: straight segments).
    DataTextPathWarp::WarpPath Path(std::vector<glm::vec2> anchors, bool closed = false) {
        Quorvel::Data::PPath path("_shape_path", nullptr);
        for (auto a : anchors) path.AddPoint(a, glm::vec2(0.0f), glm::vec2(0.0f), 0);
        auto p = DataTextPathWarp::BuildPath(path, 0.0f, fix);
        p.contour.Closed = closed;
        return p;
    }
    // Where the centre of character i went, in render-target pixels.
    glm::vec2 CentrePx(const Engine::TextInfo& info, int i) const {
        const glm::vec3 p = view->WorldToRT(QvTest::QuadCentre(info, i));
        return {p.x, p.y};
    }
    // The pixel of a point of the path's fix-ratio space.
    glm::vec2 Px(glm::vec2 q, const DataTextPathWarp::WarpPath& p) const {
        return {(q.x / p.kx + 0.5f) * w, (q.y / p.ky + 0.5f) * h};
    }

    Engine::SceneObject* obj = nullptr;
    ViewText* view = nullptr;
    float w = 0, h = 0;
    glm::vec2 fix{1.0f};
};

TEST_F(TextPathWarpTest, SpreadsCharactersByIndexAlongThePath) {
    auto info = QvTest::MakeLayout(U"ABC");
    const auto path = Path({{-0.4f, 0.0f}, {0.4f, 0.0f}});
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(DataTextPathWarp::UpdatePath(info, i, i / 2.0f, path, *view, 1.0f, 0.0f, false, true, 0.0f));
    for (int i = 0; i < 3; ++i) {
        const glm::vec2 px = CentrePx(info, i), want = Px({-0.4f + 0.4f * i, 0.0f}, path);
        EXPECT_NEAR(px.x, want.x, 0.05f) << i;
        EXPECT_NEAR(px.y, want.y, 0.05f) << i;
    }
    // A horizontal path's normal is up: the characters stay upright and keep their size.
    const auto& v = info.meshInfo[0].vertices;
    EXPECT_NEAR(v[2].x - v[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(v[2].y - v[0].y, 2.0f, 1e-5f);

    // Stretch 0.98 leaves the last character at fraction 0.98, short of the end.
    auto last = QvTest::MakeLayout(U"AB");
    EXPECT_TRUE(DataTextPathWarp::UpdatePath(last, 1, 1.0f, path, *view, 0.98f, 0.0f, false, true, 0.0f));
    EXPECT_NEAR(CentrePx(last, 1).x, Px({-0.4f + 0.8f * 0.98f, 0.0f}, path).x, 0.05f);
}

TEST_F(TextPathWarpTest, FractionsPastTheEndAreHiddenOrWrapped) {
    const auto path = Path({{-0.4f, 0.0f}, {0.4f, 0.0f}});
    auto info = QvTest::MakeLayout(U"AB");
    const auto before = info.meshInfo[0].vertices;
    // Phase 0.5: fraction 1.5 lies past the end.
    EXPECT_FALSE(DataTextPathWarp::UpdatePath(info, 1, 1.0f, path, *view, 1.0f, 0.5f, false, true, 0.0f));
    EXPECT_EQ(info.meshInfo[0].vertices, before) << "an unplaced character is left as it was";
    EXPECT_TRUE(DataTextPathWarp::UpdatePath(info, 1, 1.0f, path, *view, 1.0f, 0.5f, true, true, 0.0f));
    EXPECT_NEAR(CentrePx(info, 1).x, Px({0.0f, 0.0f}, path).x, 0.05f) << "1.5 wraps to 0.5";
    // Below 0 wraps from the end: -0.25 becomes 0.75.
    EXPECT_TRUE(DataTextPathWarp::UpdatePath(info, 0, 0.0f, path, *view, 1.0f, -0.25f, true, true, 0.0f));
    EXPECT_NEAR(CentrePx(info, 0).x, Px({0.2f, 0.0f}, path).x, 0.05f);
    // Fewer than two anchors place nothing; an invisible character has no quad to place.
    EXPECT_FALSE(
        DataTextPathWarp::UpdatePath(info, 0, 0.0f, Path({{0.0f, 0.0f}}), *view, 1.0f, 0.0f, true, true, 0.0f));
    auto spaced = QvTest::MakeLayout(U"A B");
    EXPECT_FALSE(DataTextPathWarp::UpdatePath(spaced, 1, 0.5f, path, *view, 1.0f, 0.0f, false, true, 0.0f));
}

TEST_F(TextPathWarpTest, WarpDirectionTurnsCharactersToTheNormalAndOffsetMovesAlongIt) {
    // Upward path: tangent (0, 1), normal (-1, 0); the character's up turns to -x.
    const auto path = Path({{0.0f, -0.2f}, {0.0f, 0.2f}});
    auto info = QvTest::MakeLayout(U"A");
    EXPECT_TRUE(DataTextPathWarp::UpdatePath(info, 0, 0.5f, path, *view, 1.0f, 0.0f, false, true, 0.0f));
    const auto& v = info.meshInfo[0].vertices;
    const glm::vec3 up = v[1] - v[0]; // BL to TL
    EXPECT_NEAR(up.x, -2.0f, 1e-4f);
    EXPECT_NEAR(up.y, 0.0f, 1e-4f);

    auto upright = QvTest::MakeLayout(U"A");
    EXPECT_TRUE(DataTextPathWarp::UpdatePath(upright, 0, 0.5f, path, *view, 1.0f, 0.0f, false, false, 0.0f));
    const auto& u = upright.meshInfo[0].vertices;
    EXPECT_NEAR(u[1].x - u[0].x, 0.0f, 1e-5f);
    EXPECT_NEAR(u[1].y - u[0].y, 2.0f, 1e-5f);

    // An offset of 0.5 moves the character half a unit along the unit normal (-x).
    auto shifted = QvTest::MakeLayout(U"A");
    EXPECT_TRUE(DataTextPathWarp::UpdatePath(shifted, 0, 0.5f, path, *view, 1.0f, 0.0f, false, false, 0.5f));
    const glm::vec3 d = QvTest::QuadCentre(shifted, 0) - QvTest::QuadCentre(upright, 0);
    EXPECT_NEAR(d.x, -0.5f, 1e-4f);
    EXPECT_NEAR(d.y, 0.0f, 1e-4f);
}

TEST_F(TextPathWarpTest, PropReportsEveryCharacterUnplacedWithoutAPath) {
    DataTextPathWarp warp(nullptr);
    auto info = QvTest::MakeLayout(U"AB");
    auto unplaced = warp.UpdatePath(info);
    ASSERT_TRUE(unplaced.has_value());
    EXPECT_EQ(*unplaced, (std::vector<int>{0, 1}));
    auto empty = QvTest::MakeLayout(U"");
    EXPECT_TRUE(warp.UpdatePath(empty)->empty());
}

TEST_F(TextPathWarpTest, AMissingPathSourceChangesNothing) {
    DataTextPathWarp warp(nullptr);
    warp.AddParam(std::make_shared<Quorvel::Data::PEnum>("_path_source", 0, nullptr, &warp));
    auto info = QvTest::MakeLayout(U"AB");
    const auto before = info.meshInfo[0].vertices;
    EXPECT_FALSE(warp.UpdatePath(info).has_value());
    EXPECT_EQ(info.meshInfo[0].vertices, before);
}
