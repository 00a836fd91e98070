// Template code frames at 1920 x 1080: drawing one frame, reading one (with the finder search,
// and at the position kept from the previous frame), and locating 32 byte errors.
#include "bench/BenchMain.h"
#include "mini/ReedSolomon.h"
#include "mini/TPCoder.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using namespace Quorvel::MINI;

namespace {

constexpr int kW = 1920, kH = 1080;

// The fixed seed gives the same 20000 bytes on every run, so timings of different runs compare
// like with like.
std::vector<std::uint8_t> Payload() {
    std::mt19937 rng(1);
    std::vector<std::uint8_t> p(20000);
    for (auto& b : p) b = static_cast<std::uint8_t>(rng());
    return p;
}

std::vector<std::uint8_t> Frame() {
    std::vector<std::uint8_t> tex, frame;
    TPCoder::DrawCells(TPCoder::Codeword(Payload(), 3), tex);
    TPCoder::ComposeFrame(tex, kW, kH, frame);
    return frame;
}

void BM_WriteCodeFrame(benchmark::State& state) {
    const auto payload = Payload();
    std::vector<std::uint8_t> tex, frame;
    int k = 0;
    for (auto _ : state) {
        // The second argument cycles through 0 to 39, so successive frames are not drawn from one
        // repeated codeword. Making the codeword is part of the measured time.
        TPCoder::DrawCells(TPCoder::Codeword(payload, k++ % 40), tex);
        TPCoder::ComposeFrame(tex, kW, kH, frame);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_WriteCodeFrame)->Unit(benchmark::kMillisecond);

void BM_ReadCodeFrame(benchmark::State& state) {
    const bool search = state.range(0) != 0;
    const auto frame = Frame();
    TPCoder coder;
    coder.InitDecoder(kW, kH);
    for (auto _ : state) {
        // Initialising again drops the position kept from the previous frame, so each read
        // searches; this call is timed too. With argument 0 only the first read starts without a
        // kept position.
        if (search) coder.InitDecoder(kW, kH);
        auto reads = coder.Decode(frame.data(), 4);
        if (reads.empty()) state.SkipWithError("no code read");
        benchmark::DoNotOptimize(reads.data());
    }
    state.SetLabel(search ? "with search" : "kept position");
}
BENCHMARK(BM_ReadCodeFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Locate32Errors(benchmark::State& state) {
    ReedSolomon rs(64);
    std::vector<std::uint8_t> cw(448, 0x42);
    const auto parity = rs.Parity(cw);
    cw.insert(cw.end(), parity.begin(), parity.end());
    // Errors land 7 bytes apart, from 260 to 477: the first 27 (up to 442) hit the 448 data bytes,
    // the last five (449 on) the parity. The XOR value i + 1 is never zero, so every chosen byte
    // really changes.
    for (int i = 0; i < 32; ++i) cw[static_cast<size_t>(260 + i * 7)] ^= static_cast<std::uint8_t>(i + 1);
    std::vector<ReedSolomon::Error> errors;
    for (auto _ : state) {
        if (!rs.Locate(cw, errors)) state.SkipWithError("not located");
        benchmark::DoNotOptimize(errors.data());
    }
}
BENCHMARK(BM_Locate32Errors)->Unit(benchmark::kMicrosecond);

} // namespace

QV_BENCHMARK_MAIN();
