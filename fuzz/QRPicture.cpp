// The QR picture reader of the share download: a picture file as a user picks it (PNG, JPEG,
// BMP, TGA, GIF, ...), its header checked before it is decoded, then the code searched for.
#include "account/store/ShareQR.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>

namespace {

using Quorvel::Account::ShareQR;

// Seeds (QV_FUZZ_SEED_DIR set: written there, then the program ends): a share's code as the
// share panel writes it, a small code of other text, and a TGA header.
void WriteSeeds(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const std::string key = "0f8fad5b-d9cb-469f-a165-70867728950e.zip";
    ShareQR::WritePng((dir / "share.png").string(), ShareQR::QR_SIZE, ShareQR::QR_SIZE,
                      ShareQR::Encode(key, ShareQR::QR_SIZE, ShareQR::QR_SIZE));
    ShareQR::WritePng((dir / "small.png").string(), 64, 64, ShareQR::Encode("UIAutoSave", 64, 64));
    std::string tga(18, '\0');
    tga[2] = 2; // true colour, 2 x 2, 32 bits
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 32;
    tga += std::string(16, '\x80');
    std::ofstream(dir / "tiny.tga", std::ios::binary) << tga;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QvFuzz::InitOrWriteSeeds(WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = QvFuzz::WriteInput("picture", data, size);
    std::string why;
    (void)ShareQR::DecodeFile(file.string(), &why);
    return 0;
}
