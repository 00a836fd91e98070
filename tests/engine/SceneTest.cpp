#include "EngineFixture.h"

#include "engine/scene/Scene.h"
#include "engine/scene/Templates.h"

#include <stdexcept>

using namespace Engine;
using QvTest::Recorder;
using Journal = std::vector<std::string>;

class SceneTest : public QvTest::EngineFixture {};

TEST_F(SceneTest, HooksRunInOrderOverALifetime) {
    Journal& j = journal;
    SceneObject* obj = SceneObject::Create("A");
    obj->AddComponent<Recorder>(&j, "a");
    EXPECT_EQ(j, (Journal{"a:Awake", "a:OnEnable"})); // at once, before any frame
    Frames(2);
    EXPECT_EQ(j, (Journal{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate", "a:Update", "a:LateUpdate"}));

    j.clear();
    Handle<SceneObject> h(obj);
    SceneObject::Destroy(obj);
    EXPECT_TRUE(h); // deferred: still there for the rest of the frame
    Frames(1);
    EXPECT_EQ(j, (Journal{"a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
    EXPECT_FALSE(h);
    EXPECT_TRUE(h == nullptr);
    Frames(1);
    EXPECT_EQ(j.size(), 4u); // no hooks after destruction
}

TEST_F(SceneTest, ActivationAndEnablingDriveTheHooks) {
    Journal& j = journal;
    SceneObject* parent = SceneObject::Create("P");
    SceneObject* child = SceneObject::Create("C", parent);
    parent->SetActive(false);
    Recorder* r = child->AddComponent<Recorder>(&j, "c");
    EXPECT_TRUE(j.empty()); // inactive in the hierarchy: no Awake yet
    Frames(1);
    EXPECT_TRUE(j.empty());

    parent->SetActive(true);
    EXPECT_EQ(j, (Journal{"c:Awake", "c:OnEnable"}));
    j.clear();

    r->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(j, (Journal{"c:OnDisable"})); // disabled: no Start, no Update
    j.clear();
    r->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(j, (Journal{"c:OnEnable", "c:Start", "c:Update", "c:LateUpdate"}));
    j.clear();

    parent->SetActive(false);
    EXPECT_EQ(j, (Journal{"c:OnDisable"}));
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    j.clear();
    // Moved out from under the inactive parent, it is active again.
    child->SetParent(nullptr);
    EXPECT_EQ(j, (Journal{"c:OnEnable"}));
}

TEST_F(SceneTest, DestroyTakesChildrenAndSkipsOnDestroyForTheNeverAwoken) {
    Journal& j = journal;
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* awake = SceneObject::Create("Awake", root);
    SceneObject* sleeping = SceneObject::Create("Sleeping", root);
    sleeping->SetActive(false);
    awake->AddComponent<Recorder>(&j, "awake");
    sleeping->AddComponent<Recorder>(&j, "sleeping");
    Handle<SceneObject> hr(root), ha(awake), hs(sleeping);
    j.clear();

    SceneObject::Destroy(root);
    SceneObject::Destroy(root); // twice is harmless
    EXPECT_TRUE(root->IsDestroyPending());
    Scene::EndOfFrame();
    EXPECT_EQ(j, (Journal{"awake:OnDisable", "awake:OnDestroy"}));
    EXPECT_FALSE(hr);
    EXPECT_FALSE(ha);
    EXPECT_FALSE(hs);
    EXPECT_TRUE(Scene::Roots().empty());
}

TEST_F(SceneTest, DestroyFromInsideHooksIsSafe) {
    Journal& j = journal;
    SceneObject* self = SceneObject::Create("Self");
    Recorder* r = self->AddComponent<Recorder>(&j, "self");
    Handle<Recorder> hr(r);
    r->onUpdate = [](Recorder& me) { SceneObject::DestroyImmediate(me.Owner()); };
    SceneObject* other = SceneObject::Create("Other");
    Recorder* o = other->AddComponent<Recorder>(&j, "other");
    o->onUpdate = [](Recorder& me) { Component::Destroy(&me); };
    j.clear();

    Frames(1);
    EXPECT_FALSE(hr);
    EXPECT_EQ(j, (Journal{"self:Start", "other:Start", "self:Update", "self:OnDisable", "self:OnDestroy",
                          "other:Update", "other:LateUpdate", "other:OnDisable", "other:OnDestroy"}));
    EXPECT_EQ(other->GetComponent<Recorder>(), nullptr);
    EXPECT_FALSE(other->IsDestroyed()); // destroying a component leaves its object
}

TEST_F(SceneTest, AThrowingHookIsLoggedAndTheFrameGoesOn) {
    Journal& j = journal;
    Recorder* bad = SceneObject::Create("Bad")->AddComponent<Recorder>(&j, "bad");
    bad->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
    SceneObject::Create("Good")->AddComponent<Recorder>(&j, "good");
    Frames(2);
    EXPECT_EQ(LogCount("exception in Update of \"Bad\": boom"), 2);
    EXPECT_EQ(std::count(j.begin(), j.end(), "good:Update"), 2);
    EXPECT_EQ(std::count(j.begin(), j.end(), "bad:LateUpdate"), 2);
}

TEST_F(SceneTest, ChildrenKeepTheirOrderAndSiblingIndex) {
    SceneObject* p = SceneObject::Create("P");
    SceneObject* a = SceneObject::Create("a", p);
    SceneObject* b = SceneObject::Create("b", p);
    SceneObject* c = SceneObject::Create("c", p);
    auto names = [p] {
        std::string s;
        for (SceneObject* o : p->Children()) s += o->Name();
        return s;
    };
    EXPECT_EQ(names(), "abc");
    c->SetAsFirstSibling();
    EXPECT_EQ(names(), "cab");
    c->SetSiblingIndex(99); // clamped
    EXPECT_EQ(names(), "abc");
    a->SetSiblingIndex(1);
    EXPECT_EQ(names(), "bac");
    EXPECT_EQ(a->SiblingIndex(), 1);
    b->SetParent(c);
    EXPECT_EQ(names(), "ac");
    EXPECT_EQ(SceneObject::Find("P/c/b"), b);
    EXPECT_EQ(p->FindChild("c/b"), b);
    EXPECT_EQ(SceneObject::Find("P/x"), nullptr);
    EXPECT_EQ(b->Path(), "P/c/b");

    p->SetParent(b); // a cycle is refused
    EXPECT_EQ(p->Parent(), nullptr);
    EXPECT_TRUE(Logged("under itself"));
}

TEST_F(SceneTest, ReparentingKeepsTheWorldPositionWhenAsked) {
    SceneObject* a = SceneObject::Create("A");
    a->SetLocalPosition({10, 0, 0});
    a->SetLocalScale({2, 2, 2});
    SceneObject* b = SceneObject::Create("B");
    b->SetLocalPosition({4, 6, 0});

    b->SetParent(a, true);
    EXPECT_NEAR(b->Position().x, 4.0f, 1e-5f);
    EXPECT_NEAR(b->Position().y, 6.0f, 1e-5f);
    EXPECT_NEAR(b->LocalPosition().x, -3.0f, 1e-5f);
    EXPECT_NEAR(b->LocalScale().x, 0.5f, 1e-6f);

    SceneObject* c = SceneObject::Create("C");
    c->SetLocalPosition({1, 1, 0});
    c->SetParent(a, false);
    EXPECT_NEAR(c->Position().x, 12.0f, 1e-5f); // 10 + 2 * 1
}

TEST_F(SceneTest, ComponentLookups) {
    struct Marker : Component {};
    Journal& j = journal;
    SceneObject* root = SceneObject::Create("R");
    SceneObject* hidden = SceneObject::Create("H", root);
    hidden->SetActive(false);
    hidden->AddComponent<Recorder>(&j, "h");
    SceneObject* shown = SceneObject::Create("S", root);
    Recorder* s = shown->AddComponent<Recorder>(&j, "s");
    shown->AddComponent<Marker>();
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), s); // the inactive one is skipped
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
    EXPECT_NE(shown->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(shown->GetComponents<Component>().size(), 2u);
    EXPECT_EQ(shown->GetComponentInParent<Recorder>(), s);
}

TEST_F(SceneTest, TemplatesWakeTheWholeTreeOnceBuilt) {
    Journal& j = journal;
    Templates::Register("Test/Row", [&j](SceneObject& root) {
        Recorder* r = root.AddComponent<Recorder>(&j, "row");
        r->onAwake = [&j](Recorder& me) {
            // The child made after this component already exists at Awake.
            j.push_back(me.Owner()->FindChild("Label") ? "row sees label" : "row misses label");
        };
        SceneObject* label = SceneObject::Create("Label", &root);
        label->AddComponent<Recorder>(&j, "label");
        root.SetLocalScale({3, 3, 3});
    });
    SceneObject* parent = SceneObject::Create("List");
    parent->SetLocalPosition({5, 5, 0});
    SceneObject* row = Templates::Instantiate("Test/Row", parent);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Name(), "Row");
    EXPECT_EQ(row->Parent(), parent);
    EXPECT_EQ(row->LocalPosition(), glm::vec3(0.0f));
    EXPECT_EQ(row->LocalScale(), glm::vec3(3.0f));
    EXPECT_EQ(j, (Journal{"row:Awake", "row sees label", "row:OnEnable", "label:Awake", "label:OnEnable"}));

    Templates::Register("Test/Broken", [](SceneObject& root) {
        SceneObject::Create("Half", &root);
        throw std::runtime_error("bad template");
    });
    size_t roots = Scene::Roots().size();
    EXPECT_EQ(Templates::Instantiate("Test/Broken"), nullptr);
    EXPECT_TRUE(Logged("object template \"Test/Broken\" failed: bad template"));
    EXPECT_EQ(Templates::Instantiate("Test/Missing"), nullptr);
    EXPECT_TRUE(Logged("no object template at \"Test/Missing\""));
    EXPECT_EQ(Scene::Roots().size(), roots);
    Templates::Unregister("Test/Row");
    Templates::Unregister("Test/Broken");
}
