#pragma once
// The main of every benchmark program: the program's registration, then Google Benchmark.
#include "app/Registration.h"

#include <benchmark/benchmark.h>

#define QV_BENCHMARK_MAIN()                                                 \
    int main(int argc, char** argv) {                                       \
        Quorvel::RegisterAll();                                             \
        ::benchmark::Initialize(&argc, argv);                               \
        if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
        ::benchmark::RunSpecifiedBenchmarks();                              \
        ::benchmark::Shutdown();                                            \
        return 0;                                                           \
    }
