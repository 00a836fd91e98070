// Frames kept clear of the safe-area insets: their own placement is the zero-inset one, a frame
// kept after the insets were set takes them at once, and a destroyed frame is forgotten.
#include "UiFixture.h"

#include "ui/kit/SafeInsets.h"

using namespace Engine;
using namespace Engine::UI;
using Quorvel::UI::SafeInsets;

namespace {

class SafeInsetsTest : public QvTest::UiTest {
protected:
    void TearDown() override {
        SafeInsets::Set(0.0f, 0.0f, 0.0f);
        QvTest::UiTest::TearDown();
    }
    RectTransform* Frame(const char* name, glm::vec2 min, glm::vec2 max) {
        RectTransform* r = RectOf(CreateUiObject(name, canvasObject));
        r->StretchToParent(min, max);
        return r;
    }
};

TEST_F(SafeInsetsTest, EachFrameKeepsClearOfItsEdgesFromItsOwnPlacement) {
    struct Case {
        int edges;
        glm::vec2 min, max; // offsets with the insets 30 top, 12 bottom, 8 left
    };
    const Case cases[] = {
        {SafeInsets::kTop, {20, 10}, {-20, -40}},
        {SafeInsets::kTop | SafeInsets::kBottom, {20, 22}, {-20, -40}},
        {SafeInsets::kTop | SafeInsets::kBottom | SafeInsets::kLeft, {28, 22}, {-20, -40}},
        {0, {20, 10}, {-20, -10}},
    };
    std::vector<RectTransform*> frames;
    for (const Case& c : cases) {
        frames.push_back(Frame("F", {20, 10}, {-20, -10}));
        SafeInsets::Keep(frames.back(), c.edges);
    }
    SafeInsets::Set(30.0f, 12.0f, 8.0f);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i]->OffsetMin(), cases[i].min) << i;
        EXPECT_EQ(frames[i]->OffsetMax(), cases[i].max) << i;
    }
    SafeInsets::Set(0.0f, 0.0f, 0.0f);
    for (RectTransform* f : frames) {
        EXPECT_EQ(f->OffsetMin(), glm::vec2(20, 10));
        EXPECT_EQ(f->OffsetMax(), glm::vec2(-20, -10));
    }
}

TEST_F(SafeInsetsTest, AFrameKeptLaterTakesTheInsetsAtOnceAndADestroyedOneIsForgotten) {
    RectTransform* gone = Frame("Gone", {0, 0}, {0, 0});
    SafeInsets::Keep(gone, SafeInsets::kTop);
    SafeInsets::Set(30.0f, 12.0f, 8.0f);
    SceneObject::Destroy(gone->Owner());
    ui->Step();
    RectTransform* late = Frame("Late", {0, 0}, {0, 0});
    SafeInsets::Keep(late, SafeInsets::kBottom);
    EXPECT_EQ(late->OffsetMin(), glm::vec2(0, 12));
    SafeInsets::Set(40.0f, 6.0f, 0.0f); // must not touch the destroyed frame
    EXPECT_EQ(late->OffsetMin(), glm::vec2(0, 6));
    EXPECT_FLOAT_EQ(SafeInsets::Current().Top, 40.0f);
}

} // namespace
