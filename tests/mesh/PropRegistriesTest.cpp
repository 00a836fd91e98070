// The registries of live shatter and extruder props outlive every prop: one that a static holds
// is destroyed at exit after every function-local static, and still takes itself out.
#include "props/mesh/DataExtruder.h"
#include "props/mesh/DataShatter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using Quorvel::Data::DataExtruder;
using Quorvel::Data::DataShatter;

namespace {

// The holder is made before the prop's first registration, so exit destroys it after the
// registry. Freed memory is scribbled over in the child, so a registry destroyed first faults.
template <class T>
[[noreturn]] void ExitHoldingInStatic() {
    static std::shared_ptr<T> held;
    held = std::make_shared<T>();
    std::exit(0);
}

class PropRegistriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::testing::FLAGS_gtest_death_test_style = "threadsafe";
        setenv("MALLOC_PERTURB_", "165", 1);
    }
    void TearDown() override { unsetenv("MALLOC_PERTURB_"); }
};

TEST_F(PropRegistriesTest, ShatterHeldByStaticExitsClean) {
    EXPECT_EXIT(ExitHoldingInStatic<DataShatter>(), ::testing::ExitedWithCode(0), "");
}

TEST_F(PropRegistriesTest, ExtruderHeldByStaticExitsClean) {
    EXPECT_EXIT(ExitHoldingInStatic<DataExtruder>(), ::testing::ExitedWithCode(0), "");
}

} // namespace
