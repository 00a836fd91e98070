// A library opened at its first use: its functions are found by name, and a missing library or
// function is reported, never called.
#include "engine/platform/SharedLibrary.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

namespace {

TEST(SharedLibrary, FindsTheFunctionsOfALibraryAndSaysWhatIsMissing) {
    using Version = decltype(&::zlibVersion);
    // Taken from zlib's own declaration, so the pointer called below has the right signature;
    // `decltype` does not call the function.
    struct Case {
        const char* what;
        const char* soname;
        const char* function;
        bool ok;
    };
    // Each failing row changes one name of the first row, so a failure points to either the lookup
    // or the opening.
    for (const Case& c : {Case{"present", "libz.so.1", "zlibVersion", true},
                          Case{"no such function", "libz.so.1", "no_such_function_here", false},
                          Case{"no such library", "libno-such-library.so.7", "zlibVersion", false}}) {
        SCOPED_TRACE(c.what);
        Engine::SharedLibrary lib(c.soname);
        // Null beforehand, so a `Take` that finds nothing may leave it alone and still pass the
        // null check.
        Version version = nullptr;
        lib.Take(version, c.function);
        EXPECT_EQ(lib.Ok(), c.ok);
        EXPECT_EQ(version != nullptr, c.ok);
        if (version) {
            // Compares the text, not the addresses, with the zlib this test calls directly.
            EXPECT_STREQ(version(), zlibVersion());
        }
    }
}

TEST(SharedLibrary, OneMissingFunctionMakesTheWholeLibraryUnusable) {
    Engine::SharedLibrary lib("libz.so.1");
    decltype(&::zlibVersion) first = nullptr, missing = nullptr, after = nullptr;
    lib.Take(first, "zlibVersion");
    lib.Take(missing, "no_such_function_here");
    // Asked for after the failure: a later success must not turn `Ok()` true again.
    lib.Take(after, "zlibVersion");
    EXPECT_TRUE(first && after) << "the ones there are still found";
    EXPECT_FALSE(missing);
    EXPECT_FALSE(lib.Ok());
}

} // namespace
