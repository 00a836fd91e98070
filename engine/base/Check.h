#pragma once
// Checked invariants. Each macro logs "file:line: what" as an error the first time its site
// fails and lets the caller go on: the FAIL macros return the given value from the enclosing
// function (leave it empty in a void function), the main-thread assertion only logs. Nothing
// aborts, in any build: a broken invariant shows where it happened and the editor keeps running.
//
//     QV_FAIL_IF(!layer, false, "no layer to add to");
//     QV_FAIL_INDEX(index, static_cast<int>(list.size()), nullptr);
//     QV_ASSERT_MAIN_THREAD();
#include <string>
#include <string_view>
#include <thread>

namespace Engine::Check {

// Logs "file:line: message" once per file and line.
void Fail(const char* file, int line, std::string_view message);

// The thread that owns the tree, the GPU and the UI: the one that started the program (static
// initialisation runs there) unless set.
void SetMainThread(std::thread::id id = std::this_thread::get_id());
bool IsMainThread();

} // namespace Engine::Check

#define QV_FAIL_IF(cond, ret, msg)                                                             \
    do {                                                                                       \
        if (cond) {                                                                            \
            ::Engine::Check::Fail(__FILE__, __LINE__, std::string("\"" #cond "\": ") + (msg)); \
            return ret;                                                                        \
        }                                                                                      \
    } while (0)

#define QV_FAIL_INDEX(index, count, ret)                                                                           \
    do {                                                                                                           \
        const auto qvIndex_ = (index);                                                                             \
        const auto qvCount_ = (count);                                                                             \
        if (qvIndex_ < 0 || qvIndex_ >= qvCount_) {                                                                \
            ::Engine::Check::Fail(__FILE__, __LINE__,                                                              \
                                  "index " #index " = " + std::to_string(qvIndex_) + " outside 0.." #count " = " + \
                                      std::to_string(qvCount_));                                                   \
            return ret;                                                                                            \
        }                                                                                                          \
    } while (0)

#define QV_ASSERT_MAIN_THREAD()                                                                                        \
    do {                                                                                                               \
        if (!::Engine::Check::IsMainThread()) ::Engine::Check::Fail(__FILE__, __LINE__, "called off the main thread"); \
    } while (0)
