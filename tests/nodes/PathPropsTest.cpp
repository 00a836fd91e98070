/*
 * Checks how a path parameter places and turns a layer, and which shader globals a repeat-tile
 * effect writes. The fixture hangs one path prop on a fresh layer; the tests add anchors, set the
 * evolution, and read the outcome either straight from the prop or through the world matrix of the
 * layer's transform. The second route works because the transform finds the prop on its own layer,
 * so nothing is passed between them by hand. The tile test needs no tree and compares the order of
 * the globals as well as their values.
 */
#include "TreeFixture.h"

#include "model/nodes/DataMoveAlongPath.h"
#include "model/nodes/DataRepeTile.h"
#include "model/nodes/DataTransform.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"

#include <gtest/gtest.h>

using namespace QvTest;
using namespace Quorvel::Data;

namespace {

// Transforms p as a position (w = 1), so the translation counts. The result is not divided by w,
// which is fine for the 2D matrices used here but not for a perspective one.
glm::vec2 Apply(const glm::mat4& m, glm::vec2 p) {
    const glm::vec4 r = m * glm::vec4(p, 0.0f, 1.0f);
    return {r.x, r.y};
}

} // namespace

class PathProps : public TreeTest {
protected:
    // SetUp order matters: the base builds the root that the layer is added to, and the prop is
    // created for that layer before it joins the layer's Props.
    std::shared_ptr<Node> layer;
    std::shared_ptr<DataMoveAlongPath> move;
    // Raw pointer into a parameter of move; it is valid as long as move keeps that parameter.
    PPath* path = nullptr;

    void SetUp() override {
        TreeTest::SetUp();
        layer = Layer(root);
        move = std::make_shared<DataMoveAlongPath>(layer.get());
        layer->Props->push_back(move);
        path = move->Get<PPath>("_shape_path").get();
        ASSERT_TRUE(path);
    }
    // Switches such as "_circle" are set through the same float call, with 1 for on and 0 for off.
    void Set(const char* key, float v) { move->Get<AnimParam>(key)->Set(v, false); }
    // A failed expectation here does not stop the test, so Point is meant for paths that already
    // have two anchors.
    glm::vec2 Point() {
        glm::vec2 pos, normal, tangent;
        EXPECT_TRUE(move->GetPathProperties(pos, normal, tangent));
        return pos;
    }
};

// Comparing vectors fixes the order of the parameters too, so a new or moved one fails here even
// if its name is right.
TEST_F(PathProps, ParametersAndHiding) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : move->Params) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"_shape_path", "_evolution", "_circle", "_warp_dir"}));
    EXPECT_EQ(path->Style, 4);
    EXPECT_TRUE(move->IsHidable());
    EXPECT_FALSE(DataRepeTile(layer.get()).IsHidable());
}

// Tries zero anchors and then one. Both must report failure with a zero position, and the world
// matrix must stay exactly the identity, with no rounding left from a path turn.
TEST_F(PathProps, FewerThanTwoAnchorsLeaveTheLayerWhereItIs) {
    glm::vec2 pos, normal, tangent;
    EXPECT_FALSE(move->GetPathProperties(pos, normal, tangent));
    path->AddPoint({0.1f, 0.1f}, {0, 0}, {0, 0}, 0);
    EXPECT_FALSE(move->GetPathProperties(pos, normal, tangent));
    EXPECT_EQ(pos, glm::vec2(0.0f));
    EXPECT_EQ(layer->Transform()->GetWorldTransMat(0.0f, true), glm::mat4(1.0f));
}

// The segment runs from x = -0.2 to 0.2, so its length is 0.4. With "_circle" on, 1.25 wraps to
// 0.25 and gives -0.2 + 0.25 * 0.4 = -0.1, while -0.25 wraps to 0.75 and gives 0.1. With it off,
// the same values stop at the ends, 0.2 and -0.2.
TEST_F(PathProps, EvolutionWrapsOrClamps) {
    path->AddPoint({-0.2f, 0.0f}, {0, 0}, {0, 0}, 0);
    path->AddPoint({0.2f, 0.0f}, {0, 0}, {0, 0}, 0);
    struct Case {
        bool circle;
        float evolution;
        float x;
    };
    const Case cases[] = {
        {false, 0.5f, 0.0f}, {true, 1.25f, -0.1f}, {true, -0.25f, 0.1f}, {false, 1.25f, 0.2f}, {false, -0.25f, -0.2f},
    };
    for (const auto& c : cases) {
        // Both parameters are written for each case, so no case depends on what the one before it
        // left behind.
        Set("_circle", c.circle ? 1.0f : 0.0f);
        Set("_evolution", c.evolution);
        const glm::vec2 p = Point();
        EXPECT_NEAR(p.x, c.x, 1e-5f) << c.circle << " " << c.evolution;
        EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    }
}

TEST_F(PathProps, TheTransformFollowsAndTurnsAlongThePath) {
    path->AddPoint({-0.2f, 0.0f}, {0, 0}, {0, 0}, 0);
    path->AddPoint({0.2f, 0.0f}, {0, 0}, {0, 0}, 0);
    auto t = layer->Transform();
    const glm::vec2 r = t->GetViewportFixRatio(true);
    // Start of the path, turned by 90 for a path running along +x (normal up).
    const glm::mat4 m = t->GetWorldTransMat(0.0f, true);
    // The path's x is scaled by the viewport ratio before it enters the matrix, so the expected
    // start needs the same factor.
    const glm::vec2 start(-0.2f * r.x, 0.0f);
    // The matrix takes the spot where the layer sits back to the origin, hence a start of the path
    // that maps to (0, 0).
    const glm::vec2 o = Apply(m, start);
    EXPECT_NEAR(o.x, 0.0f, 1e-6f);
    EXPECT_NEAR(o.y, 0.0f, 1e-6f);
    const glm::vec2 ahead = Apply(m, start + glm::vec2(1.0f, 0.0f));
    EXPECT_NEAR(ahead.x, 0.0f, 1e-5f);
    EXPECT_NEAR(ahead.y, 1.0f, 1e-5f);
    // The turn was on without being set above. With it off, one unit ahead of the start stays at
    // (1, 0) instead of landing on (0, 1), while the shift along the path remains.
    Set("_warp_dir", 0.0f);
    const glm::vec2 plain = Apply(t->GetWorldTransMat(0.0f, true), start + glm::vec2(1.0f, 0.0f));
    EXPECT_NEAR(plain.x, 1.0f, 1e-5f);
    move->Hided = true; // a hidden prop leaves the layer's own position in force
    EXPECT_EQ(t->GetWorldTransMat(0.0f, true), glm::mat4(1.0f));
}

// Closed and open are compared at the same evolution, so the closing leg alone makes the
// difference: 0.999 is close to (0, 0) on the loop and close to (0.3, 0.3) on the open path.
TEST_F(PathProps, AClosedPathRunsBackToTheFirstAnchor) {
    path->AddPoint({0.0f, 0.0f}, {0, 0}, {0, 0}, 0);
    path->AddPoint({0.3f, 0.0f}, {0, 0}, {0, 0}, 0);
    path->AddPoint({0.3f, 0.3f}, {0, 0}, {0, 0}, 0);
    path->Closed->Set(1.0f, false);
    Set("_evolution", 0.999f); // just before closing the loop: near the first anchor
    const glm::vec2 ratio = layer->Transform()->GetViewportFixRatio(false);
    // Undoes the aspect factor in the returned y. If the ratio is 0.5625, an anchor at y = 0.3
    // comes back as about 0.533, and 0.533 * 0.5625 is 0.3 again.
    const float ay = ratio.y / ratio.x;
    const glm::vec2 p = Point();
    EXPECT_NEAR(p.x, 0.0f, 0.01f);
    EXPECT_NEAR(p.y * ay, 0.0f, 0.01f);
    path->Closed->Set(0.0f, false);
    const glm::vec2 q = Point(); // open: the end of the last segment (y comes back in x's units)
    EXPECT_NEAR(q.x, 0.3f, 0.01f);
    EXPECT_NEAR(q.y * ay, 0.3f, 0.01f);
}

TEST(RepeTile, GlobalsInOrderWithTheirValues) {
    // Built without a layer: setting parameters and collecting the globals must work with a null
    // node.
    DataRepeTile tile(nullptr);
    tile.Get<PFloat>("_expand_left")->Set(2.5f, false);
    // Nested parameters surface under other names: this "_rotation" becomes "_tillingt_rotation"
    // at index 8, and the "_enable" of "_grading" becomes "_enable_grading" at index 15.
    tile.Get<PList>("_sub_transform")->Get<PFloat>("_rotation")->Set(45.0f, false);
    tile.Get<PList>("_grading")->Get<PBool>("_enable")->Set(1.0f, false);
    const auto globals = tile.CollectShaderGlobals();
    std::vector<std::string> names;
    for (const auto& g : globals) names.push_back(g.name);
    const std::vector<std::string> expected{"_expand_right",        "_expand_left",
                                            "_expand_down",         "_expand_up",
                                            "_range_start",         "_range_end",
                                            "_mirror_edges",        "_enable_subtrans",
                                            "_tillingt_rotation",   "_tiling_offset",
                                            "_tiling_scale",        "_partition",
                                            "_enable_motion",       "_phase",
                                            "_phase_type",          "_enable_grading",
                                            "_grading_scale_right", "_grading_rotate_right",
                                            "_grading_scale_left",  "_grading_rotate_left",
                                            "_grading_scale_down",  "_grading_rotate_down",
                                            "_grading_scale_up",    "_grading_rotate_up"};
    EXPECT_EQ(names, expected);
    // The indexes from here on follow the order of the expected names, so inserting a global means
    // shifting them as well.
    EXPECT_EQ(globals[1].f, 2.5f);
    EXPECT_EQ(globals[4].v[0], 0.0f); // "_range/_start" (0, 1)
    EXPECT_EQ(globals[4].v[1], 1.0f);
    EXPECT_EQ(globals[8].f, 45.0f);
    EXPECT_EQ(globals[10].v[0], 1.0f);
    EXPECT_EQ(globals[11].i, 3); // "_partition" "_Horizontal&Vertical"
    EXPECT_EQ(globals[15].i, 1);
    EXPECT_EQ(globals[7].i, 0); // switched groups write their globals whatever the switch says
}
