/*
 * Checks the transform prop inside a real tree: how a layer's matrix, opacity and 3D position
 * combine with those of its ancestors and links, and what reaches the shader and the property
 * panel. The tests change parameters and ask the transform again, since matrices and globals are
 * results for the current values. The 2D world matrix leads from the view back to the layer, while
 * the point conversions work in pixels and lead from the layer to the world. The output group
 * above the root takes part in the point hierarchy but not in the world matrix or opacity.
 */
#include "TreeFixture.h"

#include "engine/gpu/CommandBuffer.h"
#include "model/OpenProject.h"
#include "model/nodes/DataMoveAlongPath.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/TransformMath.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"

#include <gtest/gtest.h>

using namespace QvTest;
using namespace Quorvel::Data;

namespace {

// Sets both components as they are (a linked group would scale the other one along).
void SetVec(PVector2* v, glm::vec2 value) {
    // Sync has to be off before the first Set, or writing x would already change y. The old state
    // is put back afterwards, so the test does not alter the linking.
    const bool sync = v->Sync;
    v->Sync = false;
    v->X()->Set(value.x, false);
    v->Y()->Set(value.y, false);
    v->Sync = sync;
}

glm::vec2 Apply(const glm::mat4& m, glm::vec2 p) {
    const glm::vec4 r = m * glm::vec4(p, 0.0f, 1.0f);
    return {r.x, r.y};
}

void ExpectNear(glm::vec2 a, glm::vec2 b, float eps, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
}

// Makes from follow to. The link is found by the target's UID, so both must be in the tree; a
// second call replaces the earlier target.
void Link(Node& from, const Node& to) {
    auto* link = dynamic_cast<PEnum*>(from.Transform()->Get<PList>("_more")->Find("_link_with"));
    link->PickedID = to.UID;
}

// Returns a pointer into g, or null if the name is missing. Collecting into the same vector again
// makes earlier results invalid, which is why the tests look names up afresh.
const DataTransform::Global* FindGlobal(const std::vector<DataTransform::Global>& g, const std::string& name) {
    for (const auto& x : g)
        if (x.name == name) return &x;
    return nullptr;
}

} // namespace

class Transform : public TreeTest {};

// Moving right by 0.1 shows up as -0.1 times the ratio, because the matrix maps the view back onto
// the picture.
TEST_F(Transform, DefaultsAreIdentityAndPositionMovesByTheRatio) {
    auto a = Layer(root);
    auto t = a->Transform();
    EXPECT_EQ(t->GetWorldTransMat(0.0f, true), glm::mat4(1.0f));
    EXPECT_FALSE(t->AllowDelete());
    const glm::vec2 r = t->GetViewportFixRatio(true);
    ExpectNear(r, glm::vec2(16.0f, 9.0f) / glm::length(glm::vec2(16.0f, 9.0f)), 1e-6f);
    SetVec(t->Pos(), {0.6f, 0.5f});
    const glm::mat4 m = t->GetWorldTransMat(0.0f, true);
    EXPECT_FLOAT_EQ(m[3][0], -0.1f * r.x);
    EXPECT_FLOAT_EQ(m[3][1], 0.0f);
}

TEST_F(Transform, WorldMatrixCombinesAncestorsBelowTheOutput) {
    auto g = Group(root);
    auto a = Layer(g);
    SetVec(g->Transform()->Pos(), {0.7f, 0.5f});
    SetVec(a->Transform()->Pos(), {0.5f, 0.6f});
    SetVec(Quorvel::OpenProject::Current().Output->Transform()->Pos(), {0.9f, 0.9f}); // the output group takes no part
    const glm::vec2 r = a->Transform()->GetViewportFixRatio(true);
    const glm::mat4 m = a->Transform()->GetWorldTransMat(0.0f, true);
    // The group moves x by 0.2 and the layer moves y by 0.1, so the point with both offsets is
    // where the layer's centre ends up. The output's (0.4, 0.4) must not appear in it.
    ExpectNear(Apply(m, {0.2f * r.x, 0.1f * r.y}), {0.0f, 0.0f}, 1e-6f);
    // The root's own transform does take part.
    SetVec(root->Transform()->Pos(), {0.4f, 0.5f});
    // The root's -0.1 in x brings the group's 0.2 down to 0.1.
    ExpectNear(Apply(a->Transform()->GetWorldTransMat(0.0f, true), {0.1f * r.x, 0.1f * r.y}), {0.0f, 0.0f}, 1e-6f);
}

// a and b are linked to each other. Starting from a, its own offset (0.1, 0) and b's (0, 0.2) must
// count once and the walk must end when it gets back to a.
TEST_F(Transform, LinksFollowOnceAndStopAtCycles) {
    auto a = Layer(root);
    auto b = Layer(root);
    SetVec(a->Transform()->Pos(), {0.6f, 0.5f});
    SetVec(b->Transform()->Pos(), {0.5f, 0.7f});
    const glm::vec2 r = a->Transform()->GetViewportFixRatio(true);
    Link(*a, *b);
    Link(*b, *a);
    std::vector<const DataTransform*> visited;
    // The list records the transforms already passed and is how the caller can see that two were
    // visited.
    const glm::mat4 m = a->Transform()->GetTransMat(r, 0.0f, true, &visited);
    EXPECT_EQ(visited.size(), 2u);
    ExpectNear(Apply(m, {0.1f * r.x, 0.2f * r.y}), {0.0f, 0.0f}, 1e-6f, "a then b");
    // Without a list the cycle still ends.
    const glm::mat4 m2 = a->Transform()->GetTransMat(r, 0.0f, true, nullptr);
    // Exact equality: passing a list must not change the matrix.
    EXPECT_EQ(m2, m);
    Link(*a, *a); // linked to itself: follows nothing
    ExpectNear(Apply(a->Transform()->GetTransMat(r, 0.0f, true, nullptr), {0.1f * r.x, 0.0f}), {0.0f, 0.0f}, 1e-6f);
    Link(*root, *a); // the root ignores its link
    EXPECT_EQ(root->Transform()->GetTransMat(r, 0.0f, true, nullptr), glm::mat4(1.0f));
}

// The same cycle in 3D. The origin lands on (0.5, 0.25), the sum of both positions, with positive
// signs because this matrix leads outwards from the layer.
TEST_F(Transform, LinksToEachOtherIn3DEnd) {
    auto a = Layer(root);
    auto b = Layer(root);
    auto* la = dynamic_cast<PEnum*>(a->Transform()->Get<PList>("_3d_more")->Find("_link_with"));
    auto* lb = dynamic_cast<PEnum*>(b->Transform()->Get<PList>("_3d_more")->Find("_link_with"));
    la->PickedID = b->UID;
    lb->PickedID = a->UID;
    a->Transform()->Pos3D()->X()->Set(0.5f, false);
    b->Transform()->Pos3D()->Y()->Set(0.25f, false);
    const glm::vec4 p = a->GetTransMat3D(0.0f, nullptr) * glm::vec4(0, 0, 0, 1);
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_FLOAT_EQ(p.y, 0.25f);
}

// Layer and group give 0.5 * 0.5 = 0.25. The output's opacity of 0 would make the product 0 if it
// were counted.
TEST_F(Transform, OpacityMultipliesUpToTheRoot) {
    auto g = Group(root);
    auto a = Layer(g);
    a->Transform()->Get<PFloat>("_opacity")->Set(0.5f, false);
    g->Transform()->Get<PFloat>("_opacity")->Set(0.5f, false);
    Quorvel::OpenProject::Current().Output->Transform()->Get<PFloat>("_opacity")->Set(0.0f, false);
    EXPECT_FLOAT_EQ(a->Transform()->GetWorldOpacity(0.0f), 0.25f);
}

TEST_F(Transform, ShaderGlobals) {
    auto a = Layer(root);
    auto t = a->Transform();
    auto g = t->CollectShaderGlobals();
    ASSERT_TRUE(FindGlobal(g, "_enable_motion_blur"));
    // Switched off is written as -1, not 0.
    EXPECT_EQ(FindGlobal(g, "_enable_motion_blur")->i, -1);
    EXPECT_EQ(FindGlobal(g, "_trans_alpha")->f, 1.0f);
    // A new transform binds the border mode, never the legacy tile.
    t->Get<PList>("_more")->Get<PEnum>("_border")->Set(2.0f, false);
    // The globals are a snapshot, so they are collected again after each change.
    g = t->CollectShaderGlobals();
    EXPECT_EQ(FindGlobal(g, "_texture_wrap_mode")->i, 2);
    EXPECT_EQ(FindGlobal(g, "_enable_motion_tile")->i, 0);
    // The tile's own globals are left out while the tile is not bound, so a lookup gives null
    // here.
    EXPECT_FALSE(FindGlobal(g, "_edge_width"));

    // Motion blur backward at local time 0: the previous matrix is the current one.
    t->Get<PList>("_more")->Get<PList>("_motion_blur")->Get<PBool>("_enable")->Set(1.0f, false);
    // Moves the layer off its default, so the two matrices compared below are equal without both
    // being the identity.
    SetVec(t->Pos(), {0.6f, 0.4f});
    g = t->CollectShaderGlobals();
    EXPECT_EQ(FindGlobal(g, "_enable_motion_blur")->i, 1);
    EXPECT_EQ(FindGlobal(g, "_samples")->i, 128);
    EXPECT_EQ(FindGlobal(g, "_trans_mat_prev")->m, FindGlobal(g, "_trans_mat")->m);

    // A transform of data version 2.0 with the tile on binds the legacy globals.
    t->OriVersion = Engine::Serial::Version(2, 0, 0);
    // The border is still 2 from above, yet the wrap mode goes out as 0: once the tile is bound,
    // it takes the border's place.
    t->Get<PList>("_more")->Get<PList>("_motion_tile")->Get<PBool>("_enable")->Set(1.0f, false);
    g = t->CollectShaderGlobals();
    EXPECT_EQ(FindGlobal(g, "_texture_wrap_mode")->i, 0);
    EXPECT_EQ(FindGlobal(g, "_enable_motion_tile")->i, 1);
    EXPECT_EQ(FindGlobal(g, "_mirror_edges")->i, 1);
    EXPECT_FLOAT_EQ(FindGlobal(g, "_edge_width")->f, 0.5f);
    ExpectNear(glm::vec2(FindGlobal(g, "_node_size")->v), {1.0f, 1.0f}, 0.0f);
}

// The panel shows a selection of the parameters, which depends on the kind of node and on the 3D
// switch. The order of the rows is checked as well.
TEST_F(Transform, PropertyRows) {
    auto a = Layer(root);
    auto t = a->Transform();
    std::vector<std::string> keys;
    for (const auto& [k, v] : t->GetUIParams()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"_position", "_scale", "_pivot", "_rotation", "_opacity", "_more"}));
    // The cast yields a shared_ptr of its own, so the list stays valid whatever happens to the map
    // it was found in.
    auto more = std::dynamic_pointer_cast<PList>(t->GetUIParams().find("_more")->second);
    ASSERT_TRUE(more);
    // The panel gets a separate list that refers to the real one. That lets it leave out rows,
    // such as "_motion_tile", without removing them from the transform.
    EXPECT_EQ(more->RefList, t->Get<PList>("_more"));
    std::vector<std::string> rows;
    for (const auto& p : more->List) rows.push_back(p->Name);
    EXPECT_EQ(rows, (std::vector<std::string>{"_link_with", "_border", "_motion_blur"}));

    auto g = Group(root);
    // A group offers no border and no motion blur, so the link is the one row left.
    more = std::dynamic_pointer_cast<PList>(g->Transform()->GetUIParams().find("_more")->second);
    ASSERT_EQ(more->List.size(), 1u);
    EXPECT_EQ(more->List[0]->Name, "_link_with");

    // Switching to 3D replaces the whole set of rows; no 2D row stays beside the 3D ones.
    t->Enable3D = true;
    keys.clear();
    for (const auto& [k, v] : t->GetUIParams()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"_3d_position", "_3d_scale", "_3d_pivot", "_3d_rotation", "_3d_more"}));
}

TEST_F(Transform, CloneKeepsValuesAndThe3DSwitch) {
    auto a = Layer(root);
    auto t = a->Transform();
    t->Enable3D = true;
    SetVec(t->Scale(), {2.0f, 3.0f});
    auto copy = std::dynamic_pointer_cast<DataTransform>(t->Clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->Enable3D);
    EXPECT_EQ(copy->Scale()->EvalVec2(), glm::vec2(2.0f, 3.0f));
    // The copy stays attached to the same layer but has parameters of its own, so editing its
    // scale does not touch the original.
    EXPECT_EQ(copy->Node, a.get());
    EXPECT_NE(copy->Scale(), t->Scale());
}

// Works in pixels on a 1600 by 900 view. TransformPoint and its inverse apply the layer's own
// step, while ToWorld and ToLocal go through the whole hierarchy.
TEST_F(Transform, PointConversions) {
    auto g = Group(root);
    auto a = Layer(g);
    auto t = a->Transform();
    const glm::vec2 x(700.0f, 300.0f);
    ExpectNear(t->TransformPoint(x), x, 0.0f, "defaults forward");
    ExpectNear(t->InverseTransformPoint(x), x, 0.0f, "defaults inverse");

    // Scale (2, 1) and rotation 90: one unit right of the pivot lands two units above it.
    SetVec(t->Scale(), {2.0f, 1.0f});
    t->Rot()->Set(90.0f, false);
    const glm::vec2 pivot = t->WPIVOT();
    ExpectNear(t->TransformPoint(pivot + glm::vec2(1.0f, 0.0f)), pivot + glm::vec2(0.0f, 2.0f), 1e-4f,
               "scale then rotate");

    SetVec(g->Transform()->Pos(), {0.6f, 0.45f});
    g->Transform()->Rot()->Set(30.0f, false);
    SetVec(g->Transform()->Scale(), {1.5f, 0.8f});
    SetVec(t->Pivot(), {0.3f, 0.7f});
    // Group and layer now both rotate, scale and shift, so the way back succeeds only if the steps
    // are undone in reverse order.
    ExpectNear(t->ToLocal(t->ToWorld(x)), x, 1e-3f, "round trip");
    EXPECT_EQ(t->GetHierarchy().size(), 4u); // layer, group, root, output
    // The scales multiply by component, 2 * 1.5 and 1 * 0.8, and the rotations play no part in it.
    ExpectNear(t->GetWorldScale(), {3.0f, 0.8f}, 1e-6f);

    // The corners of a layer the size of the viewport.
    ExpectNear(t->TL(), {0.0f, 900.0f}, 0.0f);
    // y points up: the top edge is at 900 and the bottom edge at 0.
    ExpectNear(t->BR(), {1600.0f, 0.0f}, 0.0f);
    ExpectNear(t->WTL(), t->ToWorld(t->TL()), 0.0f);

    // The scale a drag needs: moving the world point of a local point to where scale 3 puts it.
    const glm::vec2 local(900.0f, 500.0f);
    // Scale 3 is set just long enough to find the target point p2. The scale then goes back to (2,
    // 1), because SolveScale starts from the transform's current state and must find (3, 3) from
    // the two points alone.
    SetVec(t->Scale(), {3.0f, 3.0f});
    const glm::vec2 p2 = t->ToWorld(local);
    SetVec(t->Scale(), {2.0f, 1.0f});
    const glm::vec2 p1 = t->ToWorld(local);
    ExpectNear(t->SolveScale(p1, p2), {3.0f, 3.0f}, 1e-3f, "solve scale");

    // The plain inverse of 0.0005 would send one pixel 2000 pixels away; the limited one gives
    // 999.99994. The group keeps its rotation and scale, which does not matter because this
    // conversion stays within the layer's own step.
    SetVec(t->Scale(), {0.0005f, 1.0f});
    t->Rot()->Set(0.0f, false);
    SetVec(t->Pivot(), {0.5f, 0.5f});
    const glm::vec2 c = a->GetCenter();
    ExpectNear(t->InverseTransformPoint(c + glm::vec2(1.0f, 0.0f)), c + glm::vec2(999.99994f, 0.0f), 1e-3f,
               "safe inverse");
}

TEST_F(Transform, LocalPos3DThroughThreeDAncestors) {
    auto a = Layer(root);
    auto t = a->Transform();
    t->Pos3D()->X()->Set(0.25f, false);
    EXPECT_EQ(t->GetLocalPos3D(), glm::vec3(0.25f, 0.0f, 0.0f));
    auto g = Group(root);
    auto b = Layer(g);
    b->Transform()->Pos3D()->X()->Set(0.25f, false);
    g->Transform()->Pos3D()->Y()->Set(0.5f, false);
    // The group's y of 0.5 is already set but has no effect while its 3D switch is off. Turning
    // the switch on adds it, giving (0.25, 0.5).
    EXPECT_EQ(b->Transform()->GetLocalPos3D(), glm::vec3(0.25f, 0.0f, 0.0f)); // the group is not 3D
    g->Transform()->Enable3D = true;
    const glm::vec3 p = b->Transform()->GetLocalPos3D();
    EXPECT_FLOAT_EQ(p.x, 0.25f);
    EXPECT_FLOAT_EQ(p.y, 0.5f);
}

// The crop is found by name inside "_more", so the test builds a "_crop" list with the two members
// it needs and adds it there.
TEST_F(Transform, CropRangeAndTheTransform2DPass) {
    auto a = Layer(root);
    auto t = a->Transform();
    EXPECT_EQ(t->CropRange(), glm::vec3(0.0f, 1.0f, 0.0f)); // no crop list: the full range
    // The legacy crop of a media layer: range 0.5 around an offset of (0.1, 0.2).
    auto crop = std::make_shared<PList>("_crop", "", "", t.get());
    auto range = std::make_shared<PFloat>("_range", 0.5f, 0.0f, 1.0f, nullptr, t.get());
    auto offset = std::make_shared<PVector2>("_offset", glm::vec2(0.1f, 0.2f), glm::vec2(-1.0f), glm::vec2(1.0f),
                                             t.get());
    crop->Add(range);
    crop->Add(offset);
    t->Get<PList>("_more")->Add(crop);
    const glm::vec3 c = t->CropRange();
    // A range of 0.5 centred on the middle runs from 0.25 to 0.75. The x offset of 0.1 moves that
    // to 0.35 and 0.85, and the y offset is passed on unchanged as the third value.
    EXPECT_FLOAT_EQ(c.x, 0.35f);
    EXPECT_FLOAT_EQ(c.y, 0.85f);
    EXPECT_FLOAT_EQ(c.z, 0.2f);

    EXPECT_EQ(t->GetCommand(), Quorvel::Renderer::ERenderCommand::Transform2D);
    Engine::CommandBuffer cmd("transform");
    // The commands are recorded into the buffer, and its text dump lets the test check names and
    // values without drawing. For the vector and the matrix just the name is looked for.
    t->SetShader({}, cmd);
    const std::string dump = cmd.Dump();
    for (const char* global :
         {"SetGlobalInt _do_motion_warp = 0", "SetGlobalFloat _trans_alpha = 1", "SetGlobalVector _viewport_ratio",
          "SetGlobalMatrix _trans_mat", "SetGlobalInt _enable_motion_blur = -1"})
        EXPECT_NE(dump.find(global), std::string::npos) << global << " in\n" << dump;
    EXPECT_EQ(dump.find("_texture_wrap_mode"), std::string::npos); // that one goes on the shared buffer
}
