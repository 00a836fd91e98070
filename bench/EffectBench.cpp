// Every catalogue effect at its defaults over one 1280 x 720 fixture frame, through the real effect
// pass: milliseconds per effect, then a table slowest first. `--sheet FILE.png` also writes a
// contact sheet of all effects, each tile labelled with its catalogue name.
#include "app/App.h"
#include "app/Registration.h"
#include "model/OpenProject.h"
#include "model/ProjectConfig.h"
#include "core/AppServices.h"
#include "core/Context.h"
#include "core/StringTable/StringTable.h"
#include "engine/gpu/GL.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/textmesh/SystemFonts.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/AnimParam.h"
#include "model/params/ConstParams.h"
#include "project/EffectPaths.h"
#include "props/effects/DataEffect.h"
#include "props/effects/EffectServices.h"
#include "media/audio/AudioMixSource.h"
#include "media/audio/AudioSampler.h"
#include "render/RenderManager.h"
#include "render/passes/RCEffect/RCEffect.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Quorvel;

namespace {

// Size of the fixture, of the target and of the read-back in WriteSheet, which also derives its
// shrink factor from it.
constexpr int kW = 1280, kH = 720;

// The fixture frame: a colour sweep with darker bands, a bright disc and small highlights (so the
// glow and sparkle effects have something to catch), a grey ramp and a transparent corner.
std::shared_ptr<Engine::Texture2D> FixtureFrame() {
    // Row 0 is the bottom of the picture. The steps below overwrite one another, so a later shape
    // wins where two overlap.
    auto tex = Engine::Texture2D::Create(kW, kH);
    auto& px = tex->RawData();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float u = static_cast<float>(x) / kW, v = static_cast<float>(y) / kH;
            // Three sines about a third of a period apart, so the hue goes once round across the
            // width.
            float r = 0.5f + 0.5f * std::sin(6.28f * u), g = 0.5f + 0.5f * std::sin(6.28f * (u + 0.33f)),
                  b = 0.5f + 0.5f * std::sin(6.28f * (u + 0.66f)), a = 1.0f;
            // Twelve bands of 60 rows each; the odd ones are darkened to 65 %.
            const float band = (static_cast<int>(v * 12) % 2) ? 0.65f : 1.0f;
            r *= band, g *= band, b *= band;
            if (v < 0.12f) r = g = b = u; // grey ramp along the bottom
            // Scaling dy by kH / kW measures both distances in picture widths, which keeps the
            // disc round: the limit 0.01 is a radius of 0.1, or 128 pixels.
            const float dx = u - 0.62f, dy = (v - 0.55f) * kH / kW;
            if (dx * dx + dy * dy < 0.01f) r = g = b = 0.97f;
            // A 6 x 6 pixel white mark in the corner of every 40-pixel cell whose column and row
            // indices add up to a multiple of 9.
            if ((x / 40 + y / 40) % 9 == 0 && x % 40 < 6 && y % 40 < 6) r = g = b = 1.0f;
            // Only alpha is cleared; the colour stays underneath, so an effect that ignores alpha
            // will show it.
            if (u > 0.9f && v > 0.85f) a = 0.0f;
            const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
            px[i] = static_cast<std::uint8_t>(r * 255), px[i + 1] = static_cast<std::uint8_t>(g * 255);
            px[i + 2] = static_cast<std::uint8_t>(b * 255), px[i + 3] = static_cast<std::uint8_t>(a * 255);
        }
    tex->Apply();
    return tex;
}

// The project audio the audio effects show: a chord of 220, 660 and 1500 Hz with a slow swell.
class ChordMix : public Logic::AudioMixSource {
public:
    // A sample depends on nothing but its position, so there is no shared state to lock and
    // nothing to prepare in advance.
    void lock() override {}
    void unlock() override {}
    void AudioPreFilter(std::int64_t, int) override {}
    float GetAudioData(std::int64_t pos, int, int, bool) override {
        // Two positions share one time, as in interleaved stereo: positions 88200 and 88201 are
        // both at 1 s.
        const double t = static_cast<double>(pos / 2) / 44100.0;
        // Moves between 0.2 and 1.0 once every two seconds. The three amplitudes below add up to
        // 0.9, so the sum stays within -1 to 1.
        const double swell = 0.6 + 0.4 * std::sin(2.0 * 3.14159265 * 0.5 * t);
        return static_cast<float>(swell * (0.4 * std::sin(2.0 * 3.14159265 * 220.0 * t) +
                                           0.3 * std::sin(2.0 * 3.14159265 * 660.0 * t) +
                                           0.2 * std::sin(2.0 * 3.14159265 * 1500.0 * t)));
    }
};

// The shipped resources plus the assets of effect classes no catalogue entry names
// (bench/EffectBenchAssets), as "_Effect/_AssetStore/_More/<name>", in a temporary folder of links.
// Returns the extra paths; the folder is `dir`.
std::vector<std::string> AddClassAssets(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    // Read before SetRoot below redirects it: the links have to point at the shipped folder, not
    // at the temporary one.
    const fs::path real = Engine::Resources::Root();
    const fs::path extra = real.parent_path() / "bench" / "EffectBenchAssets";
    std::error_code ec;
    // Errors go into `ec`, which is not checked: if the extra assets' folder can't be opened, for
    // instance, no extra paths come back and the catalogue effects still run.
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "effects" / "_Effect" / "_AssetStore" / "_More", ec);
    auto linkAll = [&](const fs::path& from, const fs::path& to, const std::string& except) {
        for (const auto& e : fs::directory_iterator(from, ec))
            if (e.path().filename() != except) fs::create_symlink(e.path(), to / e.path().filename(), ec);
    };
    // Goes down one level at a time. Each call links everything except the one folder that was
    // created for real above, so `_More` can sit at the bottom without anything being written into
    // the shipped resources.
    linkAll(real, dir, "effects");
    linkAll(real / "effects", dir / "effects", "_Effect");
    linkAll(real / "effects" / "_Effect", dir / "effects" / "_Effect", "_AssetStore");
    linkAll(real / "effects" / "_Effect" / "_AssetStore", dir / "effects" / "_Effect" / "_AssetStore", "");
    std::vector<std::string> paths;
    for (const auto& e : fs::directory_iterator(extra, ec)) {
        if (e.path().extension() != ".json") continue;
        fs::copy_file(e.path(), dir / "effects" / "_Effect" / "_AssetStore" / "_More" / e.path().filename(), ec);
        paths.push_back("_Effect/_AssetStore/_More/" + e.path().stem().string());
    }
    // Directory order is unspecified; sorting gives the same order of runs every time.
    std::sort(paths.begin(), paths.end());
    // From here on resources are looked up in the linked folder, so it has to stay until the last
    // effect has been created. The caller deletes it.
    Engine::Resources::SetRoot(dir.string());
    return paths;
}

// State shared by the benchmark functions, the sheet and main. main fills in the context, source,
// audio and target before any effect runs.
struct Bench {
    Logic::AudioSampler audio;
    std::unique_ptr<Engine::GfxContext> ctx;
    std::shared_ptr<Engine::Texture2D> source;
    std::shared_ptr<Engine::RenderTexture> target;
    // Keyed by asset path. BM_Effect fills it and WriteSheet takes its effects from it, creating
    // those that are absent.
    std::map<std::string, std::shared_ptr<Data::DataEffect>> effects;
};
// The static lives until the process exits, so main releases the effects and textures itself while
// the context still exists.
Bench& B() {
    static Bench b;
    return b;
}

void SetUpProject() {
    // The table is created only if nobody has installed one, and then stays for the rest of the
    // process.
    if (!StringTable::Instance()) static StringTable table(ELanguage::English);
    Quorvel::OpenProject::Current().Context = std::make_shared<Quorvel::Context>();
    Quorvel::OpenProject::Current().Root = Logic::NodeGroup::CreateProjectRoot();
    auto s = Quorvel::OpenProject::Current().Root->GetProp<Data::DataProjectSetting>();
    std::dynamic_pointer_cast<Data::ConstParam>(s->GetParam("_resolution_preset"))->Set(0.0f, false);  // 1280 x 720
    std::dynamic_pointer_cast<Data::ConstParam>(s->GetParam("_preview_resolution"))->Set(0.0f, false); // 100 %
    Renderer::RenderManager::SetRenderSizeSource([](int& w, int& h) { ProjectConfig::Instance().GetRes(w, h, false); });
}

// One complete effect pass from the fixture into the shared target, which the next call
// overwrites. glFinish waits for the GPU, so the measured time covers the drawing and not just the
// queuing of commands.
void RunOnce(const std::shared_ptr<Data::DataEffect>& e) {
    Renderer::RenderManager::BeginRender();
    Renderer::RCEffect pass(e);
    pass.Render(B().source, B().target);
    Renderer::RenderManager::EndRender();
    glFinish();
}

void BM_Effect(benchmark::State& state, std::string path) {
    // A reference into the map, so a newly created effect is stored at once. A failed creation
    // leaves a null entry, and the next use tries again.
    auto& e = B().effects[path];
    if (!e) e = Data::DataEffect::Create(path, nullptr);
    if (!e) {
        state.SkipWithError("no asset");
        return;
    }
    RunOnce(e); // compiles the shaders and makes the targets
    for (auto _ : state) RunOnce(e);
}

// An effect with the fixed settings the per-character text pass gives it (one run per animating
// character and frame).
void BM_TextPassEffect(benchmark::State& state, std::string path, std::vector<std::pair<std::string, float>> values) {
    // Created afresh and not taken from the shared map, so that the settings below don't reach the
    // sheet's tile of the same effect.
    auto e = Data::DataEffect::Create(path, nullptr);
    if (!e) {
        state.SkipWithError("no asset");
        return;
    }
    // A key that the effect has no parameter for is passed over.
    for (const auto& [key, v] : values)
        if (auto p = e->Get<Data::AnimParam>(key)) p->Set(v, false);
    // Untimed first run, as in BM_Effect.
    RunOnce(e);
    for (auto _ : state) RunOnce(e);
}

// Collects each run's time besides the usual console lines.
class Collector : public benchmark::ConsoleReporter {
public:
    // Time first, so that sorting the pairs sorts by time.
    std::vector<std::pair<double, std::string>> times;
    // The console output comes first, then the times are kept. They are in each benchmark's own
    // unit; main registers all of them in milliseconds, which its table relies on. Runs skipped
    // with an error are left out.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs)
            if (!r.error_occurred) times.emplace_back(r.GetAdjustedRealTime(), r.run_name.function_name);
    }
};

// --- contact sheet -------------------------------------------------------------------------------

constexpr int kCols = 8, kTileW = 240, kTileH = 135, kLabelH = 22, kPad = 4;

// Expects w * h * 3 bytes, top row first. The file is built in memory as signature, IHDR, IDAT and
// IEND, then written in one go.
void WritePng(const std::string& file, int w, int h, const std::vector<std::uint8_t>& rgb) {
    auto chunk = [](std::string& out, const char* type, const std::string& data) {
        // PNG stores numbers with the highest byte first: 1280 becomes 00 00 05 00.
        auto be = [&](std::uint32_t v) {
            for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xff);
        };
        // The length counts the data alone, while the checksum covers type and data. IEND thus has
        // length 0 but still a checksum over its four letters.
        be(static_cast<std::uint32_t>(data.size()));
        std::string body = std::string(type, 4) + data;
        out += body;
        be(static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    };
    std::string raw;
    for (int y = 0; y < h; ++y) {
        // Each PNG row begins with a filter byte; 0 means the row is stored unfiltered.
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(rgb.data()) + static_cast<size_t>(y) * w * 3,
                   static_cast<size_t>(w) * 3);
    }
    // Room for the worst case. compress2 replaces packedSize with the real length, and the string
    // is then cut to it.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 6);
    packed.resize(packedSize);
    std::string ihdr;
    for (std::uint32_t v : {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)})
        for (int s = 24; s >= 0; s -= 8) ihdr += static_cast<char>((v >> s) & 0xff);
    // The explicit length 5 is needed because the zero bytes would otherwise end the string. The
    // values are 8 bits per channel, colour type 2 (RGB), and the standard compression, filter and
    // no interlacing.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    std::string out = "\x89PNG\r\n\x1a\n";
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", "");
    std::ofstream(file, std::ios::binary) << out;
}

// White text drawn into the RGB sheet with its baseline at (x, y).
void DrawLabel(FT_Face face, std::vector<std::uint8_t>& rgb, int sheetW, int x, int y, const std::string& text) {
    // Works byte by byte, which suits ASCII names; a multi-byte character would come out as
    // several glyphs.
    for (unsigned char c : text) {
        // Non-zero means failure: the character is dropped and the pen doesn't move.
        if (FT_Load_Char(face, c, FT_LOAD_RENDER)) continue;
        const FT_Bitmap& bm = face->glyph->bitmap;
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned col = 0; col < bm.width; ++col) {
                const int px = x + face->glyph->bitmap_left + static_cast<int>(col);
                const int py = y - face->glyph->bitmap_top + static_cast<int>(r);
                // Clips to the sheet. Its height isn't passed in, so the lower edge is found from
                // the buffer's size.
                if (px < 0 || px >= sheetW || py < 0 || static_cast<size_t>(py) * sheetW * 3 >= rgb.size()) continue;
                const int cov = bm.buffer[r * static_cast<unsigned>(bm.pitch) + col];
                for (int k = 0; k < 3; ++k) {
                    // Taking the larger value keeps the background where coverage is faint and
                    // lets neighbouring glyphs overlap without erasing each other.
                    auto& d = rgb[(static_cast<size_t>(py) * sheetW + px) * 3 + k];
                    d = static_cast<std::uint8_t>(std::max<int>(d, cov));
                }
            }
        // The advance is in 1/64 pixel, hence the shift by 6.
        x += static_cast<int>(face->glyph->advance.x >> 6);
    }
}

// Draws every effect once more and shrinks the result into a grid of labelled tiles, eight to a
// row, in the order of `paths`.
void WriteSheet(const std::string& file, const std::vector<std::string>& paths) {
    // Rounds up: 9 effects need (9 + 7) / 8 = 2 rows.
    const int rows = (static_cast<int>(paths.size()) + kCols - 1) / kCols;
    const int cellW = kTileW + kPad, cellH = kTileH + kLabelH + kPad;
    const int w = kCols * cellW + kPad, h = rows * cellH + kPad;
    std::vector<std::uint8_t> sheet(static_cast<size_t>(w) * h * 3, 24);
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    const std::string font = Engine::FindSystemFont("DejaVuSans.ttf");
    // If FreeType or the font is unavailable, `face` stays null and the sheet is written without
    // labels.
    if (FT_Init_FreeType(&lib) == 0 && !font.empty() && FT_New_Face(lib, font.c_str(), 0, &face) == 0)
        FT_Set_Pixel_Sizes(face, 0, 13);
    for (size_t i = 0; i < paths.size(); ++i) {
        auto& e = B().effects[paths[i]];
        // Needed for effects whose benchmark didn't run, for example because of a filter on the
        // command line.
        if (!e) e = Data::DataEffect::Create(paths[i], nullptr);
        // The tile stays at the background colour, and the later ones keep their places.
        if (!e) continue;
        // All effects share one target, so each has to be drawn again right before it is read.
        RunOnce(e);
        const auto px = B().target->ReadRGBA8(); // rows bottom first
        const int ox = kPad + static_cast<int>(i % kCols) * cellW, oy = kPad + static_cast<int>(i / kCols) * cellH;
        // Both come to 5, so each tile pixel is the average of a 5 x 5 block. A tile therefore
        // covers the left 1200 columns and the top 675 rows.
        const int sx = kW / kTileW, sy = kH / kTileH;
        for (int ty = 0; ty < kTileH; ++ty)
            for (int tx = 0; tx < kTileW; ++tx) {
                int sum[4] = {0, 0, 0, 0};
                for (int yy = 0; yy < sy; ++yy)
                    for (int xx = 0; xx < sx; ++xx) {
                        // Flips the picture, since the sheet is top row first: tile row 0 starts
                        // at source row 719.
                        const int srcY = kH - 1 - (ty * sy + yy);
                        const size_t s = (static_cast<size_t>(srcY) * kW + tx * sx + xx) * 4;
                        for (int k = 0; k < 4; ++k) sum[k] += px[s + k];
                    }
                const int n = sx * sy;
                // Transparent parts over a checker, as the editor shows them.
                const int checker = ((tx / 8 + ty / 8) % 2) ? 90 : 60;
                // Average coverage from 0 to 1, used to mix colour and checker: colour 200 at 0.5
                // over 60 gives 130.
                const float a = static_cast<float>(sum[3]) / n / 255.0f;
                for (int k = 0; k < 3; ++k)
                    sheet[(static_cast<size_t>(oy + ty) * w + ox + tx) * 3 + k] = static_cast<std::uint8_t>(
                        static_cast<float>(sum[k]) / n * a + checker * (1.0f - a));
            }
        // The label is the part after the last slash. Without a slash rfind returns npos, and
        // adding 1 wraps to 0, which gives the whole path.
        if (face) DrawLabel(face, sheet, w, ox + 2, oy + kTileH + 15, paths[i].substr(paths[i].rfind('/') + 1));
    }
    // The face belongs to the library, so it is released first.
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
    WritePng(file, w, h, sheet);
    std::printf("contact sheet: %s (%d effects)\n", file.c_str(), static_cast<int>(paths.size()));
}

} // namespace

int main(int argc, char** argv) {
    std::string sheet;
    std::vector<char*> args;
    // Takes `--sheet` and its file name out before the benchmark library parses the rest. Without
    // a file name after it, the flag is passed on.
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--sheet" && i + 1 < argc) sheet = argv[++i];
        else args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    Quorvel::RegisterAll(); // the effects' scene templates among the rest
    benchmark::Initialize(&n, args.data());
    // Everything below that creates textures, targets or shaders needs this context.
    B().ctx = Engine::GfxContext::CreateHeadless(false);
    if (!B().ctx) {
        std::fprintf(stderr, "no GL context\n");
        return 1;
    }
    Renderer::RenderManager::Start();
    SetUpProject();
    B().source = FixtureFrame();
    B().audio.SetProject(std::make_shared<ChordMix>(), 10.0f, 30.0f);
    B().audio.InitSpectrumContext();
    // The audio effects get their sampler through this service, so it is set before the first
    // effect runs.
    AppServices::Get().AudioSampler = [] { return &B().audio; };
    B().target = Engine::RenderTexture::Create(kW, kH);
    auto paths = Project::EffectPaths::All();
    // The process id keeps two simultaneous runs out of each other's folder.
    const auto resources = std::filesystem::temp_directory_path() / ("qv-effectbench-" + std::to_string(getpid()));
    for (const auto& extra : AddClassAssets(resources)) paths.push_back(extra);
    // Registered at run time because the list of effects is known only now. Three fixed iterations
    // keep the run over the whole catalogue short.
    for (const auto& path : paths)
        benchmark::RegisterBenchmark(path.c_str(), BM_Effect, path)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("text pass: _DirectionalBlur, 200 samples", BM_TextPassEffect,
                                 "_Effect/_AssetStore/_Blur/_DirectionalBlur",
                                 std::vector<std::pair<std::string, float>>{{"_direction", 90.0f},
                                                                            {"_samples", 200.0f}})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("text pass: _GlitchLine", BM_TextPassEffect, "_Effect/_AssetStore/_Glitch/_GlitchLine",
                                 std::vector<std::pair<std::string, float>>{{"_width", 0.7f},
                                                                            {"_offset", 0.85f},
                                                                            {"_speed", 2.0f}})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Sorting through reverse iterators puts the largest time first.
    std::sort(reporter.times.rbegin(), reporter.times.rend());
    std::printf("\nms per effect at %dx%d, slowest first\n", kW, kH);
    for (const auto& [ms, name] : reporter.times) std::printf("%9.2f  %s\n", ms, name.c_str());
    // After the timing, so it doesn't affect the figures, but before the teardown, since it still
    // needs the context, the target and the linked resources.
    if (!sheet.empty()) WriteSheet(sheet, paths);
    // Effects, target and source are released while the context is alive, and the project before
    // the render manager stops.
    B().effects.clear();
    B().target.reset();
    B().source.reset();
    Quorvel::OpenProject::Current().Root.reset();
    Quorvel::OpenProject::Current().Context.reset();
    Renderer::RenderManager::Stop();
    Engine::Resources::SetRoot("");
    std::error_code ec;
    // remove_all deletes the links themselves and doesn't follow them, so the shipped resources
    // stay.
    std::filesystem::remove_all(resources, ec);
    benchmark::Shutdown();
    return 0;
}
