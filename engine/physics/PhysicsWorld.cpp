#include "engine/physics/PhysicsWorld.h"

#include "engine/base/Check.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace Engine::Physics {

namespace {

constexpr float S = PhysicsWorld::UnitScale;
// The collision margin in scaled units (0.5 mm): thin shards sank into what they landed on with
// a smaller one, and Bullet's default would round the smallest pieces visibly.
constexpr float HullMargin = 0.05f;
constexpr int AllGroups = btBroadphaseProxy::AllFilter;

btVector3 bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion bt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat gl(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// The broadphase of the bodies that touch nothing: no proxy ever meets another. In a tree
// broadphase the pieces of a shatter, cut from each other and lying in one place, cost every
// step a test of each pair although none may collide.
class NoBroadphase : public btBroadphaseInterface {
    btNullPairCache pairs_;
    struct Proxy : btBroadphaseProxy {
        using btBroadphaseProxy::btBroadphaseProxy;
    };

public:
    btBroadphaseProxy* createProxy(const btVector3& mn, const btVector3& mx, int, void* user, int group, int mask,
                                   btDispatcher*) override {
        return new Proxy(mn, mx, user, group, mask);
    }
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher*) override { delete static_cast<Proxy*>(proxy); }
    void setAabb(btBroadphaseProxy* proxy, const btVector3& mn, const btVector3& mx, btDispatcher*) override {
        proxy->m_aabbMin = mn;
        proxy->m_aabbMax = mx;
    }
    void getAabb(btBroadphaseProxy* proxy, btVector3& mn, btVector3& mx) const override {
        mn = proxy->m_aabbMin;
        mx = proxy->m_aabbMax;
    }
    void rayTest(const btVector3&, const btVector3&, btBroadphaseRayCallback&, const btVector3&,
                 const btVector3&) override {}
    void aabbTest(const btVector3&, const btVector3&, btBroadphaseAabbCallback&) override {}
    void calculateOverlappingPairs(btDispatcher*) override {}
    btOverlappingPairCache* getOverlappingPairCache() override { return &pairs_; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs_; }
    void getBroadphaseAabb(btVector3& mn, btVector3& mx) const override {
        mn = btVector3(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
        mx = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    }
    void printStats() override {}
};

// One dynamics world with its own collision set-up.
struct World {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    std::unique_ptr<btBroadphaseInterface> broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics;

    explicit World(std::unique_ptr<btBroadphaseInterface> bp)
        : broadphase(std::move(bp)), dynamics(&dispatcher, broadphase.get(), &solver, &config) {
        // The solver's order stays fixed, so equal inputs give equal poses.
        dynamics.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
    }
};

struct Body {
    // Hull points are stored about the centre of mass, where the rigid body sits; poses are
    // converted to and from the object origin.
    std::unique_ptr<btCollisionShape> child;
    std::unique_ptr<btRigidBody> rigid;
    glm::vec3 com{0.0f};                      // centre of mass in object space (unscaled)
    glm::vec3 localMin{0.0f}, localMax{0.0f}; // bounds about the centre of mass (scaled)
    float mass = 0.0f;
    btVector3 inertia{0, 0, 0};
    bool collide = true;
};

} // namespace

struct PhysicsWorld::Impl {
    // Bodies that collide live in `touching`; the others in `passing`, stepped alike but never
    // tested against anything.
    World touching{std::make_unique<btDbvtBroadphase>()};
    World passing{std::make_unique<NoBroadphase>()};
    std::vector<Body> bodies;

    Impl() {
        for (World* w : {&touching, &passing}) w->dynamics.setGravity(btVector3(0, -9.81f * S, 0));
    }

    ~Impl() {
        for (auto& b : bodies) of(b).removeRigidBody(b.rigid.get());
    }

    Body* find(int i) {
        QV_FAIL_INDEX(i, int(bodies.size()), nullptr);
        return &bodies[size_t(i)];
    }

    btDiscreteDynamicsWorld& of(const Body& b) { return (b.collide ? touching : passing).dynamics; }
    void add(Body& b) { of(b).addRigidBody(b.rigid.get(), btBroadphaseProxy::DefaultFilter, AllGroups); }

    // Re-adds the body so a change of mass, kinematic state or filter takes effect.
    void readd(Body& b) {
        of(b).removeRigidBody(b.rigid.get());
        add(b);
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    for (World* w : {&impl_->touching, &impl_->passing}) w->dynamics.setGravity(bt(g * S));
}
glm::vec3 PhysicsWorld::Gravity() const { return gl(impl_->touching.dynamics.getGravity()) / S; }
int PhysicsWorld::BodyCount() const { return int(impl_->bodies.size()); }

int PhysicsWorld::AddBody(const BodyDesc& d) {
    Body b;
    if (!d.hull.empty()) {
        glm::vec3 sum(0.0f);
        for (const auto& p : d.hull) sum += p;
        b.com = sum / float(d.hull.size());
        auto hull = std::make_unique<btConvexHullShape>();
        for (const auto& p : d.hull) hull->addPoint(bt((p - b.com) * S), false);
        hull->recalcLocalAabb();
        hull->setMargin(HullMargin);
        b.child = std::move(hull);
    } else {
        b.child = std::make_unique<btBoxShape>(bt(glm::max(d.boxHalfExtents * S, glm::vec3(HullMargin))));
        b.child->setMargin(HullMargin);
    }
    btVector3 mn, mx;
    b.child->getAabb(btTransform::getIdentity(), mn, mx);
    b.localMin = gl(mn);
    b.localMax = gl(mx);

    b.mass = std::max(d.mass, 0.0f);
    if (b.mass > 0.0f) b.child->calculateLocalInertia(b.mass, b.inertia);

    const bool moving = !d.kinematic && b.mass > 0.0f;
    btRigidBody::btRigidBodyConstructionInfo info(moving ? b.mass : 0.0f, nullptr, b.child.get(),
                                                  moving ? b.inertia : btVector3(0, 0, 0));
    info.m_linearDamping = d.linearDamping;
    info.m_angularDamping = d.angularDamping;
    info.m_friction = d.friction;
    info.m_restitution = d.restitution;
    b.rigid = std::make_unique<btRigidBody>(info);
    b.rigid->setActivationState(DISABLE_DEACTIVATION);
    int flags = b.rigid->getFlags();
    if (!d.useGravity) flags |= BT_DISABLE_WORLD_GRAVITY;
    b.rigid->setFlags(flags);
    if (!d.useGravity) b.rigid->setGravity(btVector3(0, 0, 0));
    int cflags = b.rigid->getCollisionFlags();
    if (d.kinematic) cflags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (d.trigger) cflags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.rigid->setCollisionFlags(cflags);
    b.collide = d.collide;

    impl_->bodies.push_back(std::move(b));
    const int index = int(impl_->bodies.size()) - 1;
    Body& added = impl_->bodies.back();
    impl_->add(added);
    SetPose(index, d.position, d.rotation);
    return index;
}

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0.0f)) return;
    for (World* w : {&impl_->touching, &impl_->passing}) w->dynamics.stepSimulation(dt, 0);
}

glm::vec3 PhysicsWorld::Position(int i) const {
    const Body* b = impl_->find(i);
    if (!b) return glm::vec3(0.0f);
    const btTransform& t = b->rigid->getWorldTransform();
    // origin = centre of mass - R * com
    return gl(t.getOrigin()) / S - gl(t.getBasis() * bt(b->com));
}

glm::quat PhysicsWorld::Rotation(int i) const {
    const Body* b = impl_->find(i);
    return b ? gl(b->rigid->getWorldTransform().getRotation()) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void PhysicsWorld::SetPose(int i, const glm::vec3& position, const glm::quat& rotation) {
    Body* found = impl_->find(i);
    if (!found) return;
    Body& b = *found;
    btTransform t;
    t.setRotation(bt(glm::normalize(rotation)));
    t.setOrigin(bt(position * S) + t.getBasis() * bt(b.com * S));
    b.rigid->setWorldTransform(t);
    b.rigid->setInterpolationWorldTransform(t);
    if (auto* ms = b.rigid->getMotionState()) ms->setWorldTransform(t);
    // Broadphase bounds follow at once, so a query before the next step sees the new place.
    impl_->of(b).updateSingleAabb(b.rigid.get());
}

void PhysicsWorld::ClearVelocity(int i) {
    Body* found = impl_->find(i);
    if (!found) return;
    Body& b = *found;
    b.rigid->setLinearVelocity(btVector3(0, 0, 0));
    b.rigid->setAngularVelocity(btVector3(0, 0, 0));
}

glm::vec3 PhysicsWorld::LinearVelocity(int i) const {
    const Body* b = impl_->find(i);
    return b ? gl(b->rigid->getLinearVelocity()) / S : glm::vec3(0.0f);
}

void PhysicsWorld::SetKinematic(int i, bool kinematic) {
    Body* found = impl_->find(i);
    if (!found) return;
    Body& b = *found;
    int cflags = b.rigid->getCollisionFlags();
    cflags = kinematic ? (cflags | btCollisionObject::CF_KINEMATIC_OBJECT)
                       : (cflags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    b.rigid->setCollisionFlags(cflags);
    // After the flags: the mass decides whether the body is static.
    const bool moving = !kinematic && b.mass > 0.0f;
    b.rigid->setMassProps(moving ? b.mass : 0.0f, moving ? b.inertia : btVector3(0, 0, 0));
    b.rigid->updateInertiaTensor();
    impl_->readd(b);
}

void PhysicsWorld::SetUseGravity(int i, bool useGravity) {
    Body* found = impl_->find(i);
    if (!found) return;
    Body& b = *found;
    int flags = b.rigid->getFlags();
    flags = useGravity ? (flags & ~BT_DISABLE_WORLD_GRAVITY) : (flags | BT_DISABLE_WORLD_GRAVITY);
    b.rigid->setFlags(flags);
    b.rigid->setGravity(useGravity ? impl_->of(b).getGravity() : btVector3(0, 0, 0));
}

void PhysicsWorld::SetCollide(int i, bool collide) {
    Body* found = impl_->find(i);
    if (!found) return;
    Body& b = *found;
    if (b.collide == collide) return;
    impl_->of(b).removeRigidBody(b.rigid.get());
    b.collide = collide;
    impl_->add(b);
}

void PhysicsWorld::ApplyForce(int i, const glm::vec3& force) {
    if (Body* b = impl_->find(i)) b->rigid->applyCentralForce(bt(force * S));
}

void PhysicsWorld::ApplyTorque(int i, const glm::vec3& torque) {
    if (Body* b = impl_->find(i)) b->rigid->applyTorque(bt(torque * (S * S)));
}

bool PhysicsWorld::AddExplosionForce(int i, float force, const glm::vec3& centre, float radius) {
    Body* found = impl_->find(i);
    if (!found) return false;
    Body& b = *found;
    if (!(radius > 0.0f) || !std::isfinite(force)) return false;
    const btTransform& t = b.rigid->getWorldTransform();
    // The closest point of the body's bounds to the centre, in the body's own frame.
    const btVector3 c = bt(centre * S);
    const glm::vec3 local = glm::clamp(gl(t.invXform(c)), b.localMin, b.localMax);
    const btVector3 closest = t * bt(local);
    btVector3 dir = closest - c;
    const float dist = dir.length() / S;
    if (dist > radius) return false;
    if (dir.length2() < 1e-12f) dir = t.getOrigin() - c;
    if (dir.length2() < 1e-12f) dir = btVector3(0, 1, 0);
    dir.normalize();
    const float magnitude = force * (1.0f - dist / radius) * S;
    b.rigid->applyForce(dir * magnitude, closest - t.getOrigin());
    return true;
}

} // namespace Engine::Physics
