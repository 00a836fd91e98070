#include "core/Extension.h"
#include "core/NumberFormat.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <string>
#include <vector>

using namespace Quorvel;

TEST(Extension, LeafString) {
    EXPECT_EQ(Extension::LeafString("_NewNode/_Media/_Video"), "_Video");
    EXPECT_EQ(Extension::LeafString("plain"), "plain");
    EXPECT_EQ(Extension::LeafString("ends/"), "");
}

TEST(Extension, ToUIStringDecimalsFollowRangeTimesPrecision) {
    struct Case {
        float f, range, precision;
        const char* out;
    };
    const Case cases[] = {
        {3.14159f, 10.0f, 0.1f, "3.14"},    // 1 -> two decimals
        {3.14159f, 1000.0f, 0.1f, "3"},     // 100 -> none
        {3.14159f, 100.0f, 0.1f, "3.1"},    // 10 -> one
        {3.14159f, 1.0f, 0.1f, "3.142"},    // 0.1 -> three
        {-3.14159f, -10.0f, 0.1f, "-3.14"}, // the size is taken without sign
        {2.675f, 10.0f, 0.1f, "2.68"},      // halves round away from zero on the shown digits
        {0.125f, 10.0f, 0.1f, "0.13"},      {9.999f, 10.0f, 0.1f, "10.00"},
        {-0.001f, 10.0f, 0.1f, "0.00"}, // no negative zero
    };
    for (const Case& c : cases) EXPECT_EQ(Extension::ToUIString(c.f, c.range, c.precision), c.out) << c.f;
    EXPECT_EQ(FormatPadded(7, 2), "07");
    EXPECT_EQ(FormatPadded(123, 2), "123");
}

TEST(Extension, SwapAndSwapBubble) {
    std::vector<std::string> v{"a", "b", "c", "d", "e"};
    EXPECT_EQ(Extension::SwapBubble(v, 4, 1), (std::vector<std::string>{"a", "e", "b", "c", "d"}));
    EXPECT_EQ(Extension::SwapBubble(v, 1, 4), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(Extension::SwapBubble(v, 2, 2), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(Extension::SwapBubble(v, 0, 9), (std::vector<std::string>{"a", "b", "c", "d", "e"}))
        << "out of range: unchanged";
    EXPECT_EQ(Extension::Swap(v, 0, 3), (std::vector<std::string>{"d", "b", "c", "a", "e"}));
}

TEST(Extension, MatrixDecomposition) {
    const glm::vec3 pos(1.5f, -2.0f, 3.0f);
    const glm::quat rot = glm::angleAxis(glm::radians(40.0f), glm::normalize(glm::vec3(0.3f, 1.0f, 0.2f)));
    const glm::vec3 scale(2.0f, 0.5f, 3.0f);
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), pos) * glm::mat4_cast(rot) * glm::scale(glm::mat4(1.0f), scale);
    const glm::vec3 p = Extension::ExtractPosition(m), s = Extension::ExtractScale(m);
    const glm::quat r = Extension::ExtractRotation(m);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(p[i], pos[i], 1e-5f);
        EXPECT_NEAR(s[i], scale[i], 1e-5f);
    }
    EXPECT_NEAR(std::fabs(glm::dot(r, rot)), 1.0f, 1e-5f) << "same rotation up to sign";
}
