/*
 * Checks how pooled instances are reused and destroyed, and how asynchronous instantiation reports
 * its progress. SetUp registers a "UI/Row" template from which both the ObjectPool and the
 * AssetManager build their objects. Pool tests pass instances between the list and the pool's own
 * object, while asset tests step frames until IsLoading turns false. Requests for the unregistered
 * "UI/Missing" cover the failure path, which yields null.
 */
#include "EngineFixture.h"

#include "core/AssetManager.h"
#include "core/ObjectPool.h"
#include "engine/scene/Templates.h"

using namespace Engine;
using Quorvel::AssetManager;
using Quorvel::ObjectPool;

namespace {

struct Row : Behaviour {
    // Rises on each activation, so a reused instance shows 2 where a new one shows 1.
    int enables = 0;
    void OnEnable() override { ++enables; }
};

class PoolTest : public QvTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Templates::Register("UI/Row", [](SceneObject& root) {
            root.AddComponent<Row>();
            // A scale other than 1, so the test can tell that the pool sets the scale itself.
            root.SetLocalScale({4, 4, 4});
            SceneObject::Create("Label", &root);
        });
        pool = SceneObject::Create("Pool")->AddComponent<ObjectPool>();
        assets = SceneObject::Create("Assets")->AddComponent<AssetManager>();
        list = SceneObject::Create("List");
    }
    void TearDown() override {
        // Undoes the registration made in SetUp, so the template does not stay behind for later
        // tests.
        Templates::Unregister("UI/Row");
        EngineFixture::TearDown();
    }
    ObjectPool* pool = nullptr;
    AssetManager* assets = nullptr;
    SceneObject* list = nullptr;
};

} // namespace

TEST_F(PoolTest, ReturnedInstancesAreHandedOutAgain) {
    Row* a = pool->Get<Row>("UI/Row", list);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Owner()->Parent(), list);
    EXPECT_EQ(a->Owner()->LocalScale(), glm::vec3(1.0f)); // new instances come at scale 1
    Row* b = pool->Get<Row>("UI/Row", list);
    EXPECT_NE(a, b); // a is in use
    // The count covers instances in use as well as parked ones.
    EXPECT_EQ(pool->PooledCount("UI/Row"), 2);

    pool->Destroy(a->Owner());
    EXPECT_FALSE(a->Owner()->ActiveSelf());
    EXPECT_EQ(a->Owner()->Parent(), pool->Owner());
    SceneObject* other = SceneObject::Create("Other");
    other->SetLocalPosition({7, 0, 0});
    Row* again = pool->Get<Row>("UI/Row", other);
    EXPECT_EQ(again, a);
    EXPECT_TRUE(a->Owner()->ActiveSelf());
    EXPECT_EQ(a->Owner()->Parent(), other);
    EXPECT_EQ(a->enables, 2);
    EXPECT_EQ(pool->PooledCount("UI/Row"), 2);

    // A foreign object is parked but never handed out.
    SceneObject* foreign = SceneObject::Create("Foreign", list);
    foreign->AddComponent<Row>();
    // Parks an object the pool did not create. It has a Row too, so only its origin keeps it from
    // being handed out.
    pool->Destroy(foreign);
    pool->Destroy(nullptr);
    EXPECT_EQ(foreign->Parent(), pool->Owner());
    Row* fresh = pool->Get<Row>("UI/Row", list);
    EXPECT_NE(fresh->Owner(), foreign);
    // Both a and b are in use, so a third instance had to be made; the foreign one is not counted.
    EXPECT_EQ(pool->PooledCount("UI/Row"), 3);
}

TEST_F(PoolTest, DestroyAllChildrenAndClear) {
    for (int i = 0; i < 3; ++i) pool->Get<Row>("UI/Row", list);
    pool->DestroyAllChildren(list);
    EXPECT_EQ(list->ChildCount(), 0);
    Row* inUse = pool->Get<Row>("UI/Row", list);
    // Still 3: the children went back to the pool and one of them was handed out again.
    EXPECT_EQ(pool->PooledCount("UI/Row"), 3);

    // The raw pointer would dangle once the row is destroyed; the handle can still be tested and
    // then reads false.
    Handle<Row> h(inUse);
    pool->Clear(); // in-use instances go too
    Frames(1);
    EXPECT_FALSE(h);
    EXPECT_EQ(pool->PooledCount("UI/Row"), 0);
    EXPECT_EQ(list->ChildCount(), 0);
    EXPECT_EQ(pool->Get<Row>("UI/Missing", list), nullptr);
    EXPECT_TRUE(Logged("no object template at \"UI/Missing\""));
    // The template exists, but its root carries a Row and no ObjectPool, so the lookup fails after
    // the object is built.
    EXPECT_EQ(pool->CreateNewObj<ObjectPool>("UI/Row", list), nullptr); // no such component
    EXPECT_TRUE(Logged("has no component of the requested type"));
}

TEST_F(PoolTest, AsyncInstantiateCountsEveryRequestUntilItCallsBack) {
    std::vector<bool> loadingInCallback;
    std::vector<SceneObject*> made;
    auto cb = [&](SceneObject* o) {
        made.push_back(o);
        // Recorded inside the callback: the first still sees the second request pending, and the
        // second sees none, so a request is taken off the list before its callback runs.
        loadingInCallback.push_back(assets->IsLoading());
    };
    assets->Instantiate("UI/Row", cb);
    assets->Instantiate("UI/Row", cb);
    EXPECT_TRUE(assets->IsLoading());
    EXPECT_EQ(assets->RunningTasks(), (std::vector<int>{0, 1}));
    // The limit of 10 frames makes a load that never finishes fail the test instead of hanging it.
    for (int i = 0; i < 10 && assets->IsLoading(); ++i) Frames(1);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(loadingInCallback, (std::vector<bool>{true, false})); // false inside the last callback
    EXPECT_NE(made[0], made[1]);
    EXPECT_EQ(made[0]->Parent(), nullptr);
    EXPECT_EQ(made[0]->Position(), glm::vec3(0.0f));

    // A non-null marker that is never dereferenced; it turns null only if the callback really ran
    // with null.
    SceneObject* missing = reinterpret_cast<SceneObject*>(1);
    assets->Instantiate("UI/Missing", [&](SceneObject* o) { missing = o; });
    for (int i = 0; i < 10 && assets->IsLoading(); ++i) Frames(1);
    EXPECT_EQ(missing, nullptr);
    EXPECT_FALSE(assets->IsLoading());
    EXPECT_EQ(assets->RunningTasks().size(), 0u);
}

TEST_F(PoolTest, AStoppedLoadDoesNotLeaveTheManagerLoading) {
    bool called = false;
    assets->Instantiate("UI/Row", [&](SceneObject*) { called = true; });
    assets->Owner()->SetActive(false); // stops its routines
    // Stopping the routine drops the request without calling back, so the manager must not go on
    // counting it.
    EXPECT_FALSE(assets->IsLoading());
    EXPECT_FALSE(called);

    SceneObject* got = reinterpret_cast<SceneObject*>(1);
    assets->Instantiate("UI/Row", [&](SceneObject* o) { got = o; }); // refused while inactive
    // No frame was stepped, so the refusal called back with null inside Instantiate itself.
    EXPECT_EQ(got, nullptr);
    EXPECT_FALSE(assets->IsLoading());
}
