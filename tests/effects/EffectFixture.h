#pragma once
// Effect props drawn for real at 64 x 64 (a 128 x 128 project previewed at half size), a log
// listener, and a temporary resource folder for assets made by a test (its "shaders" folder is the
// real one).
#include "core/LogCapture.h"
#include "draw/DrawFixture.h"
#include "model/OpenProject.h"
#include "support/BuildPaths.h"

#include "engine/resources/Resources.h"
#include "engine/serial/Serializer.h"
#include "props/effects/DataEffect.h"
#include "props/effects/EffectAssets.h"
#include "props/effects/EffectMaskHooks.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace QvTest {

namespace fs = std::filesystem;
using Quorvel::Data::DataEffect;
using QvTest::ENode;
using QvTest::Node;
using QvTest::NodeFill;
using QvTest::NodeGroup;

constexpr int kSize = 64;

// The lines of a command-buffer dump or trace.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// While it lives, resources come from a fresh folder holding the real shaders and the assets the
// test writes.
class TempAssets {
public:
    TempAssets()
        : dir_(fs::temp_directory_path() /
               ("qv-effects-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))) {
        fs::create_directories(dir_ / "effects");
        fs::create_directory_symlink(fs::path(QvTest::ResourceDir()) / "shaders", dir_ / "shaders");
        fs::create_directory_symlink(fs::path(QvTest::ResourceDir()) / "Localization", dir_ / "Localization");
        fs::create_directory_symlink(fs::path(QvTest::ResourceDir()) / "compute", dir_ / "compute");
        Engine::Resources::SetRoot(dir_.string());
        Quorvel::AE::EffectAssets::ClearCache();
    }
    ~TempAssets() {
        Engine::Resources::SetRoot("");
        Quorvel::AE::EffectAssets::ClearCache();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Writes resources/effects/<path>.json.
    void Asset(const std::string& path, const std::string& json) const { Write("effects/" + path + ".json", json); }
    void Write(const std::string& rel, const std::string& bytes) const {
        fs::create_directories((dir_ / rel).parent_path());
        std::ofstream(dir_ / rel, std::ios::binary) << bytes;
    }
    // An uncompressed 32-bit TGA of one colour.
    void Image(const std::string& rel, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
        std::string t(18, '\0');
        t[2] = 2;
        t[12] = static_cast<char>(w & 0xff), t[13] = static_cast<char>(w >> 8);
        t[14] = static_cast<char>(h & 0xff), t[15] = static_cast<char>(h >> 8);
        t[16] = 32, t[17] = 0x28;
        for (int i = 0; i < w * h; ++i)
            t += std::string{static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), '\xff'};
        Write(rel, t);
    }
    const fs::path& Dir() const { return dir_; }

private:
    static inline int counter_ = 0;
    fs::path dir_;
};

class EffectTest : public QvTest::DrawTest {
protected:
    void SetUp() override {
        QvTest::DrawTest::SetUp();
        SetResolution(2 * kSize, 2 * kSize);
        Quorvel::Data::EffectMaskHooks::Reset();
    }
    void TearDown() override {
        Quorvel::Data::EffectMaskHooks::Reset();
        QvTest::DrawTest::TearDown();
    }
    // A solid-colour fill layer carrying the effect at `path` on top; null effect when it has no asset.
    std::shared_ptr<DataEffect> FillWith(const glm::vec4& color, const std::string& path,
                                         const std::string& name = "L") {
        auto layer = Fill(root, color, name);
        auto e = std::make_shared<DataEffect>(path, layer.get());
        layer->Props->push_back(e);
        return e;
    }
    std::vector<std::uint8_t> Picture() { return Quorvel::OpenProject::Current().Output->RT->ReadRGBA8(); }
    std::vector<int> Pixel(const std::vector<std::uint8_t>& pic, int x, int y) {
        return QvTest::PixelAt(pic, kSize, x, y);
    }
};

} // namespace QvTest
