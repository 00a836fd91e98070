// The stack of open dialogs and menus that Escape closes from the top.
#include "ui/kit/ModalStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Quorvel::UI::ModalStack;

// An entry that declines while busy stays on top for the next Escape, above what lies under it,
// and closes once it agrees.
TEST(ModalStack, ADeclinedCloseKeepsTheEntryOnTopForTheNextEscape) {
    ModalStack::Clear();
    std::vector<std::string> closed;
    const int below = 0, busy = 0;
    bool working = true;
    ModalStack::Push(&below, [&] { closed.push_back("below"); });
    ModalStack::PushDeclinable(&busy, [&] {
        if (working) return false;
        closed.push_back("busy");
        return true;
    });
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(ModalStack::CloseTop());
        EXPECT_EQ(ModalStack::Top(), &busy) << i;
        EXPECT_EQ(ModalStack::Count(), 2) << i;
    }
    EXPECT_TRUE(closed.empty());
    working = false;
    EXPECT_TRUE(ModalStack::CloseTop());
    EXPECT_EQ(closed, std::vector<std::string>{"busy"});
    EXPECT_EQ(ModalStack::Top(), &below);
    ModalStack::Remove(&below);
    EXPECT_EQ(ModalStack::Count(), 0);
}

} // namespace
