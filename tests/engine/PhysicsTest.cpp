#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PoseTrack.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine::Physics;

namespace {

// A thin square slab, 0.1 wide and 0.002 thick, its origin at one corner so the centre of mass
// is away from it.
std::vector<glm::vec3> slab() {
    std::vector<glm::vec3> pts;
    for (float x : {0.0f, 0.1f})
        for (float y : {0.0f, 0.1f})
            for (float z : {0.0f, 0.002f}) pts.push_back({x, y, z});
    return pts;
}

// A thick static floor whose top is at y = 0, so a fast piece cannot pass its middle in one step.
void AddFloor(PhysicsWorld& w) {
    BodyDesc floor;
    floor.boxHalfExtents = {5.0f, 1.0f, 5.0f};
    floor.mass = 0.0f;
    floor.position = {0.0f, -1.0f, 0.0f};
    w.AddBody(floor);
}

PoseTrack record(PhysicsWorld& w, int body, int steps) {
    PoseTrack track;
    for (int i = 0; i < steps; ++i) {
        w.Step();
        track.Add(float(i + 1) / 60.0f, w.Position(body), w.Rotation(body));
    }
    return track;
}

} // namespace

TEST(PhysicsWorld, FallsUnderGravityFromTheObjectOrigin) {
    PhysicsWorld w;
    BodyDesc d;
    d.hull = slab();
    d.position = {1.0f, 2.0f, 3.0f};
    const int b = w.AddBody(d);
    // The pose read back is the object origin, not the centre of mass.
    EXPECT_NEAR(w.Position(b).x, 1.0f, 1e-5f);
    EXPECT_NEAR(w.Position(b).y, 2.0f, 1e-5f);
    for (int i = 0; i < 60; ++i) w.Step();
    // One second of free fall: about g/2 (semi-implicit Euler gives a little more).
    EXPECT_NEAR(w.Position(b).y, 2.0f - 0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(w.LinearVelocity(b).y, -9.81f, 0.05f);
    EXPECT_NEAR(w.Position(b).x, 1.0f, 1e-4f);
}

TEST(PhysicsWorld, BodyFlagsAndForces) {
    PhysicsWorld w;
    BodyDesc d;
    d.hull = slab();
    d.useGravity = false;
    const int floating = w.AddBody(d);
    d.position = {5.0f, 0.0f, 0.0f};
    const int pushed = w.AddBody(d);
    d.useGravity = true;
    d.kinematic = true;
    d.position = {10.0f, 0.0f, 0.0f};
    const int kinematic = w.AddBody(d);

    w.ApplyForce(pushed, {0.0f, 0.0f, 60.0f}); // mass 1: 60 m/s^2 for one step = 1 m/s
    w.Step();
    w.Step(); // a force acts for one step only
    EXPECT_NEAR(w.LinearVelocity(pushed).z, 1.0f, 1e-3f);
    EXPECT_NEAR(w.Position(floating).y, 0.0f, 1e-6f);
    EXPECT_NEAR(w.Position(kinematic).y, 0.0f, 1e-6f);

    w.SetKinematic(kinematic, false);
    w.Step();
    EXPECT_LT(w.LinearVelocity(kinematic).y, 0.0f);
    w.SetUseGravity(floating, true);
    w.Step();
    EXPECT_LT(w.LinearVelocity(floating).y, 0.0f);

    // Out of reach, zero radius, bad indices: no effect, no crash.
    EXPECT_FALSE(w.AddExplosionForce(pushed, 100.0f, {100.0f, 0.0f, 0.0f}, 1.0f));
    EXPECT_FALSE(w.AddExplosionForce(pushed, 100.0f, {5.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_FALSE(w.AddExplosionForce(7, 100.0f, {5.0f, 0.0f, 0.0f}, 1.0f));
    EXPECT_EQ(w.Position(-1), glm::vec3(0.0f));
}

TEST(PhysicsWorld, ExplosionPushesAwayFromTheCentreWeakerFurtherOut) {
    PhysicsWorld w;
    w.SetGravity(glm::vec3(0.0f));
    BodyDesc d;
    d.hull = slab();
    d.position = {0.5f, 0.0f, 0.0f};
    const int near = w.AddBody(d);
    d.position = {1.5f, 0.0f, 0.0f};
    const int far = w.AddBody(d);
    d.collide = false;
    EXPECT_TRUE(w.AddExplosionForce(near, 100.0f, {0.0f, 0.05f, 0.001f}, 2.0f));
    EXPECT_TRUE(w.AddExplosionForce(far, 100.0f, {0.0f, 0.05f, 0.001f}, 2.0f));
    w.Step();
    EXPECT_GT(w.LinearVelocity(near).x, 0.0f);
    EXPECT_GT(w.LinearVelocity(far).x, 0.0f);
    EXPECT_GT(w.LinearVelocity(near).x, 2.0f * w.LinearVelocity(far).x);
}

TEST(PhysicsWorld, SameInputsGiveIdenticalRecordsAndWorldsDoNotMeet) {
    auto run = [](bool withOther) {
        PhysicsWorld w;
        AddFloor(w);
        BodyDesc d;
        d.hull = slab();
        d.position = {0.0f, 0.3f, 0.0f};
        d.rotation = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1.0f, 0.3f, 0.2f)));
        const int b = w.AddBody(d);
        w.AddExplosionForce(b, 30.0f, {0.02f, 0.25f, 0.0f}, 1.0f);
        // Another world stepping in between must not change this one.
        PhysicsWorld other;
        if (withOther) {
            BodyDesc o = d;
            other.AddBody(o);
            other.Step();
        }
        return record(w, b, 120);
    };
    const PoseTrack a = run(false), b = run(true);
    EXPECT_TRUE(a == b);
    // It landed on the floor rather than falling through.
    EXPECT_GT(a.Keys().back().position.y, -0.2f);
}

TEST(PhysicsWorld, ABodyThatStopsCollidingFallsOnAsOneThatNeverDid) {
    // Slabs dropped on a floor: one held by it, one passing through from the start, one let
    // through after a step; the two that pass fall exactly alike, and one made to collide again
    // is held.
    PhysicsWorld w;
    AddFloor(w);
    BodyDesc d;
    d.hull = slab();
    d.position = {0.0f, 0.05f, 0.0f};
    const int held = w.AddBody(d);
    d.collide = false;
    const int passing = w.AddBody(d);
    d.position.x = 1.0f;
    const int later = w.AddBody(d);
    w.SetCollide(later, true);
    w.Step();
    w.SetCollide(later, false);
    for (int i = 0; i < 60; ++i) w.Step();
    EXPECT_GT(w.Position(held).y, -0.2f) << "held by the floor";
    EXPECT_LT(w.Position(passing).y, -1.0f) << "through the floor";
    EXPECT_NEAR(w.Position(later).y, w.Position(passing).y, 1e-5f);
    w.SetPose(passing, {0.0f, 0.05f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    w.ClearVelocity(passing);
    w.SetCollide(passing, true);
    for (int i = 0; i < 60; ++i) w.Step();
    EXPECT_GT(w.Position(passing).y, -0.2f) << "colliding again";
}

TEST(PoseTrack, SamplesBetweenKeysAndHoldsTheEnds) {
    PoseTrack t;
    EXPECT_TRUE(t.Add(0.0f, {0, 0, 0}, glm::quat(1, 0, 0, 0)));
    EXPECT_TRUE(t.Add(1.0f, {2, 0, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1))));
    EXPECT_FALSE(t.Add(1.0f, {9, 9, 9}, glm::quat(1, 0, 0, 0))); // not after the last key
    EXPECT_EQ(t.Size(), 2u);

    struct Case {
        float t, x, angleDeg;
    };
    for (const Case& c :
         {Case{-1.0f, 0.0f, 0.0f}, Case{0.5f, 1.0f, 45.0f}, Case{1.0f, 2.0f, 90.0f}, Case{5.0f, 2.0f, 90.0f}}) {
        const PoseKey k = t.Sample(c.t);
        EXPECT_NEAR(k.position.x, c.x, 1e-5f) << c.t;
        EXPECT_NEAR(glm::degrees(glm::angle(k.rotation)), c.angleDeg, 0.01f) << c.t;
    }
    EXPECT_EQ(PoseTrack().Sample(3.0f).position, glm::vec3(0.0f));
}
