#pragma once
// The main of every benchmark program: a temporary data folder (projects a benchmark saves never
// land among the user's), the program's registration, then Google Benchmark.
#include "app/Registration.h"
#include "bench/SharedFixture.h"
#include "tests/support/ScratchDataFolder.h"

#include <benchmark/benchmark.h>

#define QV_BENCHMARK_MAIN()                                                 \
    int main(int argc, char** argv) {                                       \
        QvTest::ScratchDataFolder data("quorvel-bench-");                   \
        Quorvel::RegisterAll();                                             \
        ::benchmark::Initialize(&argc, argv);                               \
        if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
        ::benchmark::RunSpecifiedBenchmarks();                              \
        QvBench::TearDownShared();                                          \
        ::benchmark::Shutdown();                                            \
        return 0;                                                           \
    }
