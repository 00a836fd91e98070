// The template-frame reader: the input is a run of 512-byte codewords as the code frames of a
// video yield them; each is corrected and read, and the reads are joined and inflated.
#include "fuzz/FuzzSupport.h"
#include "mini/TPCoder.h"
#include "mini/TPCorrector.h"
#include "mini/TPFormat.h"
#include "mini/TPReader.h"

#include <zlib.h>

#include <vector>

namespace {

using namespace Quorvel::MINI;

void WriteCodewords(const std::filesystem::path& file, const std::vector<std::uint8_t>& payload, int doubled) {
    std::ofstream out(file, std::ios::binary);
    for (int k = 0; k < TPFormat::FrameCount(static_cast<int>(payload.size())); ++k)
        for (int i = 0; i <= doubled; ++i) {
            const auto cw = TPCoder::Codeword(payload, k);
            out.write(reinterpret_cast<const char*>(cw.data()), static_cast<std::streamsize>(cw.size()));
        }
}

// Seeds (QV_FUZZ_SEED_DIR set: written there, then the program ends): a small project's frames,
// once and doubled as a video shows them.
void WriteSeeds(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    std::string text = "{\"$type\":\"NodeGroup\",\"Name\":\"root\",\"ChildList\":[";
    for (int i = 0; i < 40; ++i)
        text += std::string(i ? "," : "") + "{\"$type\":\"NodeFill\",\"Name\":\"f" + std::to_string(i) + "\"}";
    text += "]}";
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<std::uint8_t> payload(size);
    compress2(payload.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 9);
    payload.resize(size);
    WriteCodewords(dir / "frames.bin", payload, 0);
    WriteCodewords(dir / "doubled.bin", payload, 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QvFuzz::InitOrWriteSeeds(WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TPReader::Collected collected;
    for (size_t at = 0; at + TPFormat::kCodewordLength <= size; at += TPFormat::kCodewordLength) {
        std::vector<std::uint8_t> cw(data + at, data + at + TPFormat::kCodewordLength);
        for (auto& r : TPCorrector::Resolve(cw)) collected[r.Index].push_back(std::move(r));
    }
    TPReader::Assemble(collected);
    return 0;
}
