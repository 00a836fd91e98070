// The check macros: a failed check logs its file and line once, returns the caller's value and
// lets the program go on; the main-thread assertion catches a call from another thread.
#include "engine/base/Check.h"
#include "engine/gpu/CommandBuffer.h"
#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

// Captures every error-level message while it lives. The listener holds this, so the object has to
// stay in place until the destructor removes the listener. The mutex guards lines because a check
// can fail, and so log, on a worker thread while a test counts.
struct Errors {
    std::mutex m;
    std::vector<std::string> lines;
    int id;
    Errors() {
        id = Engine::Log::AddListener([this](Engine::LogType type, std::string_view msg, std::string_view) {
            if (type != Engine::LogType::Error) return;
            std::lock_guard<std::mutex> lock(m);
            lines.emplace_back(msg);
        });
    }
    ~Errors() { Engine::Log::RemoveListener(id); }
    int Count(std::string_view part) {
        std::lock_guard<std::mutex> lock(m);
        int n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
};

int Halve(int v) {
    // The macro fails when its condition is true, so an odd v returns -1 with its value in the
    // message, and an even v goes on to the division.
    QV_FAIL_IF(v % 2 != 0, -1, "odd value " + std::to_string(v));
    return v / 2;
}

const char* At(const std::vector<const char*>& names, int i) {
    // The size is cast to int so that the bounds check is signed. With two names, 0 and 1 pass,
    // while 2 and -1 return the empty string.
    QV_FAIL_INDEX(i, static_cast<int>(names.size()), "");
    return names[static_cast<size_t>(i)];
}

void Touch(int& calls) {
    QV_ASSERT_MAIN_THREAD();
    ++calls;
}

TEST(Check, AFailedCheckReturnsTheGivenValueAndLogsItsSiteOnce) {
    Errors errors;
    EXPECT_EQ(Halve(4), 2);
    EXPECT_EQ(Halve(3), -1);
    EXPECT_EQ(Halve(5), -1);
    EXPECT_EQ(errors.Count("CheckTest.cpp:"), 1) << "one line per site, not per failure";
    EXPECT_EQ(errors.Count("\"v % 2 != 0\": odd value 3"), 1);

    const std::vector<const char*> names{"a", "b"};
    EXPECT_STREQ(At(names, 1), "b");
    EXPECT_STREQ(At(names, 2), "");
    EXPECT_STREQ(At(names, -1), "");
    // Only the first bad index, 2, reaches the log; -1 fails at the same site and stays quiet.
    EXPECT_EQ(errors.Count("index i = 2 outside 0..static_cast<int>(names.size()) = 2"), 1);
}

TEST(Check, TheMainThreadAssertionCatchesAnotherThreadAndGoesOn) {
    Errors errors;
    int calls = 0;
    Touch(calls);
    EXPECT_TRUE(Engine::Check::IsMainThread());
    EXPECT_EQ(errors.Count("called off the main thread"), 0);

    bool workerIsMain = true;
    std::thread worker([&] {
        workerIsMain = Engine::Check::IsMainThread();
        Touch(calls);
        Engine::CommandBuffer buffer;
        buffer.Execute(false);
    });
    // workerIsMain and calls are plain variables, so they may be read only after the join.
    worker.join();
    EXPECT_FALSE(workerIsMain);
    EXPECT_EQ(calls, 2) << "the call still runs";
    EXPECT_EQ(errors.Count("CheckTest.cpp:"), 1);
    EXPECT_EQ(errors.Count("CommandBuffer.cpp:"), 1);
    // One error comes from the assertion in Touch and one from Execute, hence two in total.
    EXPECT_EQ(errors.Count("called off the main thread"), 2);
}

} // namespace
