#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "MediaTestSupport.h"
#include "support/FileSizeLimit.h"
#include "support/Text.h"
#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/GfxContext.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "media/QVAssetVideo.h"
#include "media/export/EncoderSettings.h"
#include "media/export/ExportRequest.h"
#include "media/export/Exporter.h"
#include "media/export/TargetFrameSource.h"
#include "media/native/QVNative.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeServices.h"
#include "model/playback/PlaybackServices.h"
#include "model/playback/PlaybackServices.h"

using namespace Quorvel::Logic;
namespace fs = std::filesystem;

namespace {

// Frames of one flat colour each, with a mix that records every pack it is asked for.
class SyntheticSource : public ExportFrameSource, public AudioMixSource {
public:
    SyntheticSource(int w, int h, std::int64_t frames) : w_(w), h_(h), frames_(frames) {}
    std::int64_t FrameCount() const override { return frames_; }
    bool RenderFrame(std::int64_t k, int slot, bool& failed) override {
        ++renderCalls[k];
        if (renderDelay.count() > 0) std::this_thread::sleep_for(renderDelay);
        if (loadingSteps > 0) {
            --loadingSteps;
            return false;
        }
        if (k == failRender) {
            failed = true;
            return false;
        }
        slotFrame[slot] = k;
        return true;
    }
    bool ReadFrame(int slot, std::vector<std::uint8_t>& rgba) override {
        if (slotFrame[slot] == failRead) return false;
        rgba.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_) * 4, 255);
        auto v = static_cast<std::uint8_t>(20 * slotFrame[slot] % 250);
        std::uint32_t seed = static_cast<std::uint32_t>(slotFrame[slot]) * 2654435761u + 1u;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            if (noise) {
                seed = seed * 1664525u + 1013904223u;
                v = static_cast<std::uint8_t>(seed >> 24);
            }
            rgba[i] = rgba[i + 1] = rgba[i + 2] = v;
        }
        readOrder.push_back(slotFrame[slot]);
        return true;
    }
    AudioMixSource* Audio() override { return this; }
    void lock() override { lock_.lock(); }
    void unlock() override { lock_.unlock(); }
    void AudioPreFilter(std::int64_t start, int len) override { packs.emplace_back(start, len); }
    float GetAudioData(std::int64_t pos, int, int, bool) override {
        return 0.5f * static_cast<float>(std::sin(static_cast<double>(pos / 2) * 0.06));
    }

    std::map<std::int64_t, int> renderCalls;
    std::vector<std::int64_t> readOrder;
    std::vector<std::pair<std::int64_t, int>> packs;
    int loadingSteps = 0;
    std::int64_t failRender = -1, failRead = -1;
    std::chrono::milliseconds renderDelay{0}; // how long each frame takes to draw
    bool noise = false;                       // pictures of random greys (which hardly compress)

private:
    int w_, h_;
    std::int64_t frames_;
    std::int64_t slotFrame[2] = {-1, -1};
    std::mutex lock_;
};

EncoderSettings SmallH264(double fps) {
    EncoderSettings e;
    e.width = 64;
    e.height = 48;
    e.fps = fps;
    e.crf = 30;
    e.preset = "ultrafast";
    e.profile = "high";
    e.bitrateMbps = 0;
    e.audioBitrate = 64000;
    return e;
}

std::string Probe(const std::string& args, const std::string& file) {
    std::string cmd = "ffprobe -v error " + args + " -of default=nw=1:nk=1 '" + file + "'";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[256];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    if (p) pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

void RunToEnd(Exporter& ex, int maxFrames = 1000) {
    for (int i = 0; i < maxFrames && !ex.Stopped(); ++i) ex.Update();
}

struct LogCapture {
    LogCapture() {
        id = Engine::Log::AddListener([this](Engine::LogType, std::string_view m, std::string_view) {
            std::lock_guard lock(mutex);
            lines.emplace_back(m);
        });
    }
    ~LogCapture() { Engine::Log::RemoveListener(id); }
    bool Has(const std::string& text) {
        std::lock_guard lock(mutex);
        for (auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    int id;
    std::mutex mutex;
    std::vector<std::string> lines;
};

Exporter::Job MakeJob(std::shared_ptr<SyntheticSource> src, const std::string& out, double fps) {
    Exporter::Job job;
    job.source = std::move(src);
    job.encoder = SmallH264(fps);
    job.outputPath = out;
    job.projectGuid = "5f0c2b7e-1111-2222-3333-444455556666";
    return job;
}

} // namespace

TEST(Exporter, ExportsEveryFrameWithStreamedAudioAtAFractionalRate) {
    QvTest::TempDir dir;
    std::string out = dir.File("clip.mp4");
    auto src = std::make_shared<SyntheticSource>(64, 48, 12);
    src->loadingSteps = 3; // frame 0 loads for three steps: the exporter waits, it does not skip
    Engine::Prefs::SetInt("ExportCheck", 0);
    Exporter ex;
    EXPECT_TRUE(ex.Stopped());
    EXPECT_EQ(ex.State(), "_None");
    ASSERT_TRUE(ex.Export(MakeJob(src, out, 30000.0 / 1001.0)));
    EXPECT_EQ(ex.State(), "_Export");
    EXPECT_TRUE(ex.Exporting());
    EXPECT_EQ(Engine::Prefs::GetInt("ExportCheck"), 1);
    EXPECT_EQ(Engine::Prefs::GetString("Export_PROJ_GUID"), "5f0c2b7e-1111-2222-3333-444455556666");

    float lastProcess = -1.0f;
    for (int i = 0; i < 400 && !ex.Stopped(); ++i) {
        ex.Step();
        EXPECT_GE(ex.Process(), lastProcess);
        lastProcess = ex.Process();
        if (!ex.Stopped()) {
            EXPECT_TRUE(fs::exists(out + ".part") && !fs::exists(out)) << "no final name before the end";
        }
    }
    ASSERT_TRUE(ex.Stopped());
    EXPECT_TRUE(ex.Succeeded());
    EXPECT_EQ(Engine::Prefs::GetInt("ExportCheck"), 0);
    ASSERT_TRUE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out + ".part"));
    EXPECT_EQ(src->readOrder, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    for (auto& [k, calls] : src->renderCalls) EXPECT_EQ(calls, k == 0 ? 4 : 1) << k;

    // The mix was pulled in bounded packs, back to back from 0, exactly 12 frames' worth.
    std::int64_t next = 0;
    for (auto& [start, len] : src->packs) {
        EXPECT_EQ(start, next);
        EXPECT_LE(len, 4096);
        EXPECT_EQ(len % 2, 0) << "packs keep whole sample frames";
        next = start + len;
    }
    EXPECT_EQ(next, FrameStartSample(12, 30000.0 / 1001.0, 44100) * 2);

    EXPECT_EQ(Probe("-count_frames -select_streams v:0 -show_entries stream=nb_read_frames", out), "12");
    EXPECT_EQ(Probe("-select_streams v:0 -show_entries stream=r_frame_rate", out), "30000/1001");
    EXPECT_EQ(Probe("-select_streams a:0 -show_entries stream=sample_rate", out), "44100");
}

TEST(Exporter, PauseHoldsAfterTheFrameInHandAndContinueResumes) {
    QvTest::TempDir dir;
    auto src = std::make_shared<SyntheticSource>(64, 48, 8);
    Exporter ex;
    ASSERT_TRUE(ex.Export(MakeJob(src, dir.File("p.mp4"), 25.0)));
    for (int i = 0; i < 6; ++i) ex.Step();
    ex.Pause();
    for (int i = 0; i < 4 && !ex.Paused(); ++i) ex.Step();
    ASSERT_TRUE(ex.Paused());
    EXPECT_FALSE(ex.Exporting());
    EXPECT_FALSE(ex.Stopped());
    std::int64_t held = ex.CurrentFrame();
    size_t reads = src->readOrder.size();
    for (int i = 0; i < 50; ++i) ex.Update();
    EXPECT_EQ(ex.CurrentFrame(), held);
    EXPECT_EQ(src->readOrder.size(), reads);
    EXPECT_GE(ex.TimeUsed(), 0.0);
    ex.Continue();
    RunToEnd(ex);
    EXPECT_TRUE(ex.Succeeded());
    EXPECT_EQ(src->readOrder.size(), 8u);
}

TEST(Exporter, FramesSlowToDrawLeaveTheWindowItsFramesBetweenThem) {
    QvTest::TempDir dir;
    auto src = std::make_shared<SyntheticSource>(64, 48, 4);
    src->renderDelay = Exporter::kFrameBudget * 2;
    Exporter ex;
    ASSERT_TRUE(ex.Export(MakeJob(src, dir.File("slow.mp4"), 25.0)));
    // Ten steps would draw five frames in one engine frame; each drawing outlasts the budget.
    ex.Update();
    EXPECT_EQ(src->renderCalls.size(), 1u);
    ex.Update();
    EXPECT_EQ(src->renderCalls.size(), 2u);
    ex.Stop(false);
    EXPECT_TRUE(ex.Stopped());
    EXPECT_FALSE(fs::exists(dir.File("slow.mp4")));
    // Drawn slowly or not, an export still gets every frame to the file.
    auto again = std::make_shared<SyntheticSource>(64, 48, 3);
    again->renderDelay = Exporter::kFrameBudget * 2;
    ASSERT_TRUE(ex.Export(MakeJob(again, dir.File("slow2.mp4"), 25.0)));
    RunToEnd(ex);
    EXPECT_TRUE(ex.Succeeded());
    EXPECT_EQ(again->readOrder.size(), 3u);
}

TEST(Exporter, TheTimeLeftAfterAPauseDoesNotCountThePause) {
    QvTest::TempDir dir;
    auto src = std::make_shared<SyntheticSource>(64, 48, 12);
    Exporter ex;
    ASSERT_TRUE(ex.Export(MakeJob(src, dir.File("t.mp4"), 25.0)));
    for (int i = 0; i < 6; ++i) ex.Step();
    ex.Pause();
    for (int i = 0; i < 4 && !ex.Paused(); ++i) ex.Step();
    ASSERT_TRUE(ex.Paused());
    constexpr double kPause = 1.0;
    std::this_thread::sleep_for(std::chrono::duration<double>(kPause));
    ex.Continue();
    const std::int64_t held = ex.CurrentFrame();
    for (int i = 0; i < 20 && ex.CurrentFrame() == held; ++i) ex.Step();
    ASSERT_GT(ex.CurrentFrame(), held);
    const double remaining = static_cast<double>(12 - ex.CurrentFrame());
    ASSERT_GT(remaining, 0.0);
    // Counting the pause, the first frame after it would look a second long.
    EXPECT_LT(ex.TimeLeft(), kPause / 2.0 * remaining);
    RunToEnd(ex);
    EXPECT_TRUE(ex.Succeeded());
}

TEST(Exporter, AFailedOrStoppedExportSaysSoAndLeavesNoFile) {
    struct Case {
        const char* name;
        std::int64_t failRender, failRead;
        bool stop;
    };
    const Case cases[] = {{"render fails", 4, -1, false}, {"read-back fails", -1, 5, false}, {"stopped", -1, -1, true}};
    for (const auto& c : cases) {
        QvTest::TempDir dir;
        std::string out = dir.File("f.mp4");
        auto src = std::make_shared<SyntheticSource>(64, 48, 10);
        src->failRender = c.failRender;
        src->failRead = c.failRead;
        LogCapture log;
        Exporter ex;
        ASSERT_TRUE(ex.Export(MakeJob(src, out, 30.0))) << c.name;
        if (c.stop) {
            for (int i = 0; i < 7; ++i) ex.Step();
            ex.Stop(false);
        }
        RunToEnd(ex);
        EXPECT_TRUE(ex.Stopped()) << c.name;
        EXPECT_FALSE(ex.Succeeded()) << c.name;
        EXPECT_EQ(ex.Failed(), !c.stop) << c.name << ": a stop is not a failure";
        EXPECT_FALSE(fs::exists(out)) << c.name;
        EXPECT_FALSE(fs::exists(out + ".part")) << c.name;
        EXPECT_EQ(Engine::Prefs::GetInt("ExportCheck", -1), 0) << c.name;
        if (!c.stop) {
            EXPECT_TRUE(log.Has("export failed")) << c.name;
        }
        ex.Stop(true); // nothing left to stop
        EXPECT_TRUE(ex.Stopped());
    }
}

// The disk fills up during the export: the file cannot be written to the end, which is a
// failure (not a success, not a stop), and neither the video nor its temporary file is left.
TEST(Exporter, AVideoThatCannotBeWrittenToTheEndIsAFailure) {
    QvTest::TempDir dir;
    const std::string out = dir.File("full.mp4");
    auto src = std::make_shared<SyntheticSource>(64, 48, 30);
    Exporter ex;
    ASSERT_TRUE(ex.Export(MakeJob(src, out, 30.0)));
    {
        QvTest::FileSizeLimit full(std::max<std::uintmax_t>(fs::file_size(out + ".part"), 1) + 16);
        RunToEnd(ex);
    }
    EXPECT_TRUE(ex.Stopped());
    EXPECT_FALSE(ex.Succeeded());
    EXPECT_TRUE(ex.Failed());
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out + ".part"));
    // The next export starts afresh.
    QvTest::TempDir room;
    ASSERT_TRUE(ex.Export(MakeJob(std::make_shared<SyntheticSource>(64, 48, 3), room.File("ok.mp4"), 30.0)));
    EXPECT_FALSE(ex.Failed());
    RunToEnd(ex);
    EXPECT_TRUE(ex.Succeeded());
    EXPECT_FALSE(ex.Failed());
}

namespace {
// The ids of the process's threads.
std::set<int> Threads() {
    std::set<int> ids;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/self/task", ec)) ids.insert(std::stoi(e.path().filename()));
    return ids;
}

// One small export, so that whatever the libraries start once and keep is there before a count.
void ExportOnce(const std::string& out) {
    Exporter warm;
    ASSERT_TRUE(warm.Export(MakeJob(std::make_shared<SyntheticSource>(64, 48, 2), out, 30.0)));
    RunToEnd(warm);
}
} // namespace

// However an export ends, its encoder's threads and the worker feeding it end with it: a stop
// with frames still queued, a frame the disk cannot take and a finished file alike.
TEST(Exporter, AnEndedExportLeavesNoThreadOfItsOwnBehind) {
    if (!fs::is_directory("/proc/self/task")) GTEST_SKIP() << "no /proc here";
    QvTest::TempDir dir;
    ExportOnce(dir.File("w.mp4"));
    enum class End { Finished, Stopped, DiskFull };
    struct Case {
        const char* name;
        End end;
    };
    for (const Case& c :
         {Case{"finished", End::Finished}, Case{"stopped", End::Stopped}, Case{"disk full", End::DiskFull}}) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.File(std::string(c.name) + ".mp4");
        auto src = std::make_shared<SyntheticSource>(320, 240, 40);
        src->noise = true;
        auto job = MakeJob(src, out, 30.0);
        job.encoder.width = 320;
        job.encoder.height = 240;
        const std::set<int> before = Threads();
        Exporter ex;
        ASSERT_TRUE(ex.Export(job));
        EXPECT_GT(Threads().size(), before.size()) << "the encoder works on threads of its own";
        {
            std::optional<QvTest::FileSizeLimit> full;
            if (c.end == End::DiskFull) full.emplace(fs::file_size(out + ".part") + 16);
            if (c.end == End::Stopped) {
                for (int i = 0; i < 30; ++i) ex.Step();
                ex.Stop(false);
            }
            RunToEnd(ex);
        }
        ASSERT_TRUE(ex.Stopped());
        EXPECT_EQ(ex.Succeeded(), c.end == End::Finished);
        EXPECT_EQ(ex.Failed(), c.end == End::DiskFull);
        EXPECT_EQ(fs::exists(out), c.end == End::Finished);
        EXPECT_FALSE(fs::exists(out + ".part"));
        if (c.end == End::DiskFull) {
            EXPECT_LT(src->renderCalls.size(), 40u) << "the failure stops the export when it happens";
        }
        EXPECT_EQ(Threads(), before);
    }
}

// The encoder's threads run at a lower priority than the exporting thread, so the drawing and the
// rasterizer's threads come first when they compete for a core; the exporting thread keeps its own.
TEST(Exporter, TheEncodersThreadsGiveWayToTheExportingThread) {
    if (!fs::is_directory("/proc/self/task")) GTEST_SKIP() << "no /proc here";
    QvTest::TempDir dir;
    ExportOnce(dir.File("w.mp4"));
    errno = 0;
    const int own = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    ASSERT_EQ(errno, 0);
    const std::set<int> before = Threads();
    Exporter ex;
    ASSERT_TRUE(ex.Export(MakeJob(std::make_shared<SyntheticSource>(64, 48, 6), dir.File("n.mp4"), 30.0)));
    int started = 0;
    for (int id : Threads()) {
        if (before.count(id)) continue;
        ++started;
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(id));
        if (errno != 0) continue; // a thread that ended meanwhile
        EXPECT_EQ(nice, std::min(19, own + EncodeWorker::kNicer)) << "thread " << id;
    }
    EXPECT_GT(started, 0);
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), own);
    RunToEnd(ex);
    EXPECT_TRUE(ex.Succeeded());
    EXPECT_EQ(Probe("-count_frames -select_streams v:0 -show_entries stream=nb_read_frames", dir.File("n.mp4")), "6");
}

TEST(Exporter, AnEncoderThatDoesNotOpenLeavesStateAndRecoveryKeysAlone) {
    QvTest::TempDir dir;
    struct Case {
        const char* name;
        int width;
        std::string out;
        std::int64_t frames;
    };
    const Case cases[] = {{"odd width", 63, dir.File("a.mp4"), 4},
                          {"missing folder", 64, dir.File("no/such/folder/a.mp4"), 4},
                          {"no frames", 64, dir.File("b.mp4"), 0}};
    for (const auto& c : cases) {
        Engine::Prefs::SetInt("ExportCheck", 5);
        Engine::Prefs::SetString("Export_PROJ_GUID", "keep");
        LogCapture log;
        Exporter ex;
        auto job = MakeJob(std::make_shared<SyntheticSource>(c.width, 48, c.frames), c.out, 30.0);
        job.encoder.width = c.width;
        EXPECT_FALSE(ex.Export(job)) << c.name;
        EXPECT_EQ(ex.State(), "_None") << c.name;
        EXPECT_TRUE(log.Has("can't init encoder, please check error log.")) << c.name;
        EXPECT_EQ(Engine::Prefs::GetInt("ExportCheck"), 5) << c.name;
        EXPECT_EQ(Engine::Prefs::GetString("Export_PROJ_GUID"), "keep") << c.name;
        EXPECT_FALSE(fs::exists(c.out)) << c.name;
    }
}

TEST(Exporter, MiniExportsLeaveTheRecoveryKeysAloneAndCountTheirSpan) {
    QvTest::TempDir dir;
    Engine::Prefs::SetInt("ExportCheck", 0);
    Exporter ex;
    auto job = MakeJob(std::make_shared<SyntheticSource>(64, 48, Exporter::MiniFrameCount(2.0f, 2.5f, 30.0f)),
                       dir.File("m.mp4"), 30.0);
    job.mini = true;
    job.miniSpan = 0.5f;
    ASSERT_TRUE(ex.Export(job));
    EXPECT_EQ(Engine::Prefs::GetInt("ExportCheck"), 0);
    while (!ex.Stopped() && ex.CurrentFrame() < 6) ex.Step();
    EXPECT_NEAR(ex.Process(), 6.0f / 30.0f / 0.5f, 1e-5f) << "time reached within the span";
    RunToEnd(ex);
    EXPECT_TRUE(ex.Succeeded());
    struct Case {
        float start, end, fps;
        std::int64_t frames;
    };
    // Finished after the first frame k >= (End - Start) x FPS - 1: one second at 30 is 30 frames.
    const Case cases[] = {{0, 1, 30, 30}, {2, 3.5f, 30, 45}, {0, 0.1f, 25, 3}, {1, 1, 30, 1}, {0, 1.9f, 30, 57}};
    for (const auto& c : cases) EXPECT_EQ(Exporter::MiniFrameCount(c.start, c.end, c.fps), c.frames) << c.end;
}

TEST(Exporter, OutputPathRules) {
    QvTest::TempDir dir;
    std::string project = dir.File("Projects/GUID1");
    std::string location = dir.File("Exports");
    fs::create_directories(location);
    EXPECT_EQ(Exporter::OutputPathFor("My Film", project, "", true),
              (fs::path(Engine::Platform::PersistentDataPath()) / "output.mp4").string());
    EXPECT_EQ(Exporter::OutputPathFor("My Film", project, location, false),
              (fs::path(location) / "My Film.mp4").string());
    // A long name is cut (at a character) to what the file system takes with the encoder's ".part".
    std::string longName;
    for (int i = 0; i < 200; ++i) longName += "\xC3\xA9";
    const fs::path cut = fs::path(Exporter::OutputPathFor(longName, project, location, false)).filename();
    EXPECT_LE(cut.string().size(), 250u);
    EXPECT_EQ(cut.extension(), ".mp4");
    EXPECT_EQ(cut.string().substr(0, 4), "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(cut.string().size() % 2, 0u) << "cut between the two bytes of a character";
    std::string fallback = Exporter::OutputPathFor("My Film", project, dir.File("gone"), false);
    EXPECT_EQ(fallback, (fs::path(project) / "Output" / "My Film.mp4").string());
    EXPECT_TRUE(fs::is_directory(fs::path(project) / "Output")) << "the Output folder is created";
    // A sample named by a text key gives the file its words.
    QvTest::UseEnglishStrings();
    EXPECT_EQ(Exporter::OutputPathFor("_mini_sample_spin", project, location, false),
              (fs::path(location) / "Spin Sample.mp4").string());
    for (std::string name : {"../../evil", "a/b", "..", ""}) {
        fs::path p = Exporter::OutputPathFor(name, project, location, false);
        EXPECT_EQ(p.parent_path(), fs::path(location)) << name;
        EXPECT_EQ(p.extension(), ".mp4") << name;
    }
}

TEST(EncoderSettings, ComeFromTheProjectConfiguration) {
    auto& config = Quorvel::ProjectConfig::Instance();
    auto e = EncoderSettings::FromConfig(config);
    EXPECT_EQ(e.width, config.ResWidth());
    EXPECT_EQ(e.height, config.ResHeight());
    EXPECT_DOUBLE_EQ(e.fps, config.FPS());
    EXPECT_EQ(e.crf, config.CRF());
    EXPECT_DOUBLE_EQ(e.bitrateMbps, config.VideoBitrate());
    EXPECT_EQ(e.preset, config.CompressionPreset());
    EXPECT_EQ(e.profile, config.Profile());
    EXPECT_EQ(e.codec, config.Codec());
    EXPECT_EQ(e.audioRate, 44100);
    EXPECT_EQ(e.audioChannels, 2);
    EXPECT_EQ(e.audioBitrate, config.AudioBitRate());
}

namespace {
// n frames drawn into targets, without sound.
class SilentFrames : public TargetFrameSource {
public:
    SilentFrames(int w, int h, std::int64_t n) : TargetFrameSource(w, h), n_(n) {}
    std::int64_t FrameCount() const override { return n_; }
    AudioMixSource* Audio() override { return nullptr; }

private:
    std::int64_t n_;
};

// The source exported into `out` at 30 fps (at its size), near lossless.
bool ExportInto(std::shared_ptr<ExportFrameSource> source, const std::string& out) {
    Exporter ex;
    Exporter::Job job;
    job.source = std::move(source);
    job.encoder = SmallH264(30.0);
    job.encoder.crf = 10;
    if (auto* targets = dynamic_cast<TargetFrameSource*>(job.source.get())) {
        job.encoder.width = targets->Width();
        job.encoder.height = targets->Height();
    }
    job.outputPath = out;
    if (!ex.Export(job)) return false;
    RunToEnd(ex);
    return ex.Succeeded();
}

// RGBA pixels of w x h (rows bottom first, as GL takes them) drawn over the whole target, unfiltered.
void DrawPixels(int w, int h, const std::uint8_t* px, const std::shared_ptr<Engine::RenderTexture>& target) {
    auto tex = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA8);
    tex->LoadRawData(px, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    tex->SetFilterMode(Engine::FilterMode::Point);
    tex->Apply();
    Engine::CommandBuffer cmd("export test");
    cmd.Blit(tex, target);
    cmd.Execute();
}

// Frame k: the bottom half red, the top half blue with green = 10k (drawn in GL's bottom-up rows).
class SplitFrames : public SilentFrames {
public:
    using SilentFrames::SilentFrames;
    bool RenderInto(std::int64_t k, const std::shared_ptr<Engine::RenderTexture>& target, bool&) override {
        auto g = static_cast<std::uint8_t>(10 * k);
        std::uint8_t px[8] = {255, 0, 0, 255, 0, g, 255, 255}; // row 0 = bottom in GL
        DrawPixels(1, 2, px, target);
        return true;
    }
};
} // namespace

TEST(TargetFrameSource, ReadsTargetsBackBottomRowFirstAndExportsUprightFrames) {
    auto gfx = Engine::GfxContext::CreateHeadless(false);
    if (!gfx) GTEST_SKIP() << "no headless GL here";
    auto src = std::make_shared<SplitFrames>(64, 48, 5);
    ASSERT_TRUE(src->Valid());
    bool failed = false;
    ASSERT_TRUE(src->RenderFrame(3, 1, failed));
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(src->ReadFrame(1, rgba));
    ASSERT_EQ(rgba.size(), 64u * 48u * 4u);
    // The rows as GL reads them (the encoder takes them with a negative stride).
    EXPECT_TRUE(src->BottomUp());
    EXPECT_EQ(rgba[0], 255) << "row 0 is the bottom: red";
    EXPECT_EQ(rgba[(47 * 64) * 4 + 2], 255) << "last row is the top: blue";
    EXPECT_EQ(rgba[(47 * 64) * 4 + 1], 30);

    QvTest::TempDir dir;
    std::string out = dir.File("upright.mp4");
    ASSERT_TRUE(ExportInto(src, out));
    Quorvel::Native::QVAssetVideo video(1.0f, nullptr);
    ASSERT_TRUE(video.Init(out));
    video.FetchAhead = true;
    video.SeekTo(4.0 / 30.0, false);
    const std::uint8_t* px = video.dataPtr();
    ASSERT_NE(px, nullptr);
    const std::uint8_t* top = px + (4 * 64 + 32) * 3;
    const std::uint8_t* bottom = px + (43 * 64 + 32) * 3;
    EXPECT_GT(top[2], 200) << "blue on top in the file";
    EXPECT_LT(top[0], 60);
    EXPECT_GT(bottom[0], 200) << "red at the bottom";
    EXPECT_LT(bottom[2], 60);
}

namespace {
// Frame k: one colour, changing every third frame, cleared into the target as a command buffer does.
class HeldColours : public SilentFrames {
public:
    using SilentFrames::SilentFrames;
    static glm::vec4 Colour(std::int64_t k) {
        static const glm::vec4 colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        return colours[(k / 3) % 3];
    }
    bool RenderInto(std::int64_t k, const std::shared_ptr<Engine::RenderTexture>& target, bool&) override {
        Engine::CommandBuffer cmd("export test");
        cmd.SetRenderTarget(target);
        cmd.ClearRenderTarget(false, true, Colour(k));
        cmd.Execute();
        return true;
    }
};
} // namespace

// A frame whose picture is made as the one before it is not read back; the file shows it all the same.
TEST(TargetFrameSource, APictureLikeTheFrameBeforesIsNotReadBack) {
    auto gfx = Engine::GfxContext::CreateHeadless(false);
    if (!gfx) GTEST_SKIP() << "no headless GL here";
    auto src = std::make_shared<HeldColours>(64, 48, 9);
    bool failed = false;
    std::vector<bool> same;
    for (int k = 0; k < 9; ++k) {
        ASSERT_TRUE(src->RenderFrame(k, k % 2, failed));
        same.push_back(src->SamePicture(k % 2));
    }
    EXPECT_EQ(same, (std::vector<bool>{false, true, true, false, true, true, false, true, true}));
    // Frame 2 again after frame 0: not the frame before it.
    ASSERT_TRUE(src->RenderFrame(0, 0, failed));
    ASSERT_TRUE(src->RenderFrame(2, 0, failed));
    EXPECT_FALSE(src->SamePicture(0));

    QvTest::TempDir dir;
    const std::string out = dir.File("held.mp4");
    ASSERT_TRUE(ExportInto(std::make_shared<HeldColours>(64, 48, 9), out));
    EXPECT_EQ(Probe("-select_streams v -count_frames -show_entries stream=nb_read_frames", out), "9");
    Quorvel::Native::QVAssetVideo video(1.0f, nullptr);
    ASSERT_TRUE(video.Init(out));
    video.FetchAhead = true;
    for (int k : {1, 2, 4, 8}) {
        SCOPED_TRACE(k);
        video.SeekTo(k / 30.0, false);
        const std::uint8_t* px = video.dataPtr();
        ASSERT_NE(px, nullptr);
        const glm::vec4 want = HeldColours::Colour(k);
        const std::uint8_t* mid = px + (24 * 64 + 32) * 3;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(mid[c], want[c] * 255.0f, 40.0f) << "channel " << c;
    }
}

namespace {
// Every pixel its own colour and opacity (the same for every frame), drawn 1:1 (rows uploaded bottom
// first).
class Patchwork : public SilentFrames {
public:
    Patchwork(int w, int h, std::int64_t n) : SilentFrames(w, h, n), w_(w), h_(h) {}
    static std::uint8_t Value(int x, int y, int c) {
        return static_cast<std::uint8_t>((x * 37 + y * 91 + c * 71) * 13 % 256);
    }
    bool RenderInto(std::int64_t, const std::shared_ptr<Engine::RenderTexture>& target, bool&) override {
        std::vector<std::uint8_t> px(static_cast<size_t>(w_) * h_ * 4, 255);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                for (int c = 0; c < 4; ++c) px[(static_cast<size_t>(y) * w_ + x) * 4 + c] = Value(x, y, c);
        DrawPixels(w_, h_, px.data(), target);
        return true;
    }

private:
    int w_, h_;
};

int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }
} // namespace

// Converted on the GPU, a picture comes back as the video's planes: over opaque black, Y, U, V, rows
// top first, each chroma sample the BT.709 colour of its 2 x 2 pixels; sizes the packing cannot hold
// stay RGBA.
TEST(TargetFrameSource, PlanesAreThePictureInTheVideosColoursRowsTopFirst) {
    auto gfx = Engine::GfxContext::CreateHeadless(false);
    if (!gfx) GTEST_SKIP() << "no headless GL here";
    struct Size {
        int w, h;
        bool planes;
    };
    for (const Size& size : {Size{64, 48, true}, Size{40, 12, true}, Size{36, 20, false}, Size{64, 18, false}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        const int w = size.w, h = size.h;
        auto rgbaSource = std::make_shared<Patchwork>(w, h, 3);
        auto planeSource = std::make_shared<Patchwork>(w, h, 3);
        ASSERT_EQ(planeSource->UsePlanes(), size.planes);
        bool failed = false;
        std::vector<std::uint8_t> rgba, planes;
        ASSERT_TRUE(rgbaSource->RenderFrame(1, 1, failed));
        ASSERT_TRUE(rgbaSource->ReadFrame(1, rgba));
        ASSERT_TRUE(planeSource->RenderFrame(1, 1, failed));
        ASSERT_TRUE(planeSource->ReadFrame(1, planes));
        if (!size.planes) {
            EXPECT_EQ(planes, rgba) << "the RGBA read, as without planes";
            continue;
        }
        ASSERT_EQ(planes.size(), static_cast<size_t>(w * h * 3 / 2));
        // The picture's pixel (x, y from the top) from the RGBA read (rows bottom first), over black.
        const auto at = [&](int x, int y, int c) {
            const std::uint8_t* p = &rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
            return double(Round(p[c] * p[3] / 255.0));
        };
        ASSERT_EQ(rgba[(static_cast<size_t>(h - 1 - 3) * w + 5) * 4 + 1], Patchwork::Value(5, h - 1 - 3, 1));
        int worstY = 0, worstC = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double luma = 0.2126 * at(x, y, 0) + 0.7152 * at(x, y, 1) + 0.0722 * at(x, y, 2);
                worstY = std::max(worstY,
                                  std::abs(planes[static_cast<size_t>(y) * w + x] - Round(16 + 219.0 / 255.0 * luma)));
            }
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w / 2; ++x) {
                double r = 0, g = 0, b = 0;
                for (int d = 0; d < 4; ++d) {
                    r += at(2 * x + d % 2, 2 * y + d / 2, 0) / 4;
                    g += at(2 * x + d % 2, 2 * y + d / 2, 1) / 4;
                    b += at(2 * x + d % 2, 2 * y + d / 2, 2) / 4;
                }
                const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
                const int u = Round(128 + 224.0 / 255.0 * (b - luma) / 1.8556);
                const int v = Round(128 + 224.0 / 255.0 * (r - luma) / 1.5748);
                const size_t i = static_cast<size_t>(y) * (w / 2) + x;
                worstC = std::max({worstC, std::abs(planes[static_cast<size_t>(w) * h + i] - u),
                                   std::abs(planes[static_cast<size_t>(w) * h * 5 / 4 + i] - v)});
            }
        EXPECT_LE(worstY, 1);
        EXPECT_LE(worstC, 1);
    }
}

namespace {
// Frame k: one flat colour of its own, drawn into a target of the source's own that every frame
// draws over (as the project's root is), which is handed on as the frame's picture.
class OneTargetFrames : public SilentFrames {
public:
    OneTargetFrames(int w, int h, std::int64_t n)
        : SilentFrames(w, h, n), own_(Engine::RenderTexture::Create(w, h, 0, Engine::TextureFormat::RGBA8, 1)) {}
    // Each channel 0, 115 or 230: neighbouring frames differ by 115 in red at least.
    static std::array<int, 3> Colour(std::int64_t k) {
        return {static_cast<int>(k % 3) * 115, static_cast<int>((k / 3) % 3) * 115, static_cast<int>(k % 2) * 230};
    }
    bool RenderInto(std::int64_t k, const std::shared_ptr<Engine::RenderTexture>&, bool&) override {
        const auto c = Colour(k);
        std::uint8_t px[4] = {static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                              static_cast<std::uint8_t>(c[2]), 255};
        DrawPixels(1, 1, px, own_);
        return true;
    }
    std::shared_ptr<Engine::RenderTexture> PictureOf(const std::shared_ptr<Engine::RenderTexture>&) override {
        return own_;
    }

private:
    std::shared_ptr<Engine::RenderTexture> own_;
};

// Every picture of the video, decoded to RGB rows top first.
std::vector<std::vector<std::uint8_t>> DecodedFrames(const std::string& file, int w, int h) {
    std::vector<std::vector<std::uint8_t>> frames;
    FILE* p = popen(("ffmpeg -nostdin -v error -i '" + file + "' -f rawvideo -pix_fmt rgb24 -").c_str(), "r");
    if (!p) return frames;
    std::vector<std::uint8_t> frame(static_cast<size_t>(w) * h * 3);
    while (std::fread(frame.data(), 1, frame.size(), p) == frame.size()) frames.push_back(frame);
    pclose(p);
    return frames;
}
} // namespace

// Frames drawn into one target that each next frame draws over reach the file each with its own
// picture, in order, up to the last: through the exporter, which converts a frame once the one
// before is read back, and read by hand a frame late without that step (the next frame's drawing
// converts first). In planes and in RGBA (a size the packing cannot hold).
TEST(TargetFrameSource, EveryFrameKeepsItsOwnPictureUpToTheLast) {
    auto gfx = Engine::GfxContext::CreateHeadless(false);
    if (!gfx) GTEST_SKIP() << "no headless GL here";
    constexpr int kFrames = 7;
    QvTest::TempDir dir;
    for (const bool planes : {true, false}) {
        SCOPED_TRACE(planes ? "planes" : "RGBA");
        const int w = planes ? 64 : 36, h = planes ? 48 : 20;
        const std::string out = dir.File(planes ? "planes.mp4" : "rgba.mp4");
        ASSERT_TRUE(ExportInto(std::make_shared<OneTargetFrames>(w, h, kFrames), out));
        const auto frames = DecodedFrames(out, w, h);
        ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));
        for (int k = 0; k < kFrames; ++k) {
            const std::uint8_t* mid = &frames[static_cast<size_t>(k)][(static_cast<size_t>(h / 2) * w + w / 2) * 3];
            const auto want = OneTargetFrames::Colour(k);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(mid[c], want[c], 25) << "frame " << k << " channel " << c;
        }

        auto src = std::make_shared<OneTargetFrames>(w, h, kFrames);
        ASSERT_EQ(src->UsePlanes(), planes);
        bool failed = false;
        std::vector<std::uint8_t> bytes;
        const auto expectFrame = [&](int k) {
            SCOPED_TRACE("read by hand: frame " + std::to_string(k));
            ASSERT_TRUE(src->ReadFrame(k % 2, bytes));
            const auto c = OneTargetFrames::Colour(k);
            if (planes) {
                const double r = c[0], g = c[1], b = c[2], luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
                const size_t chroma = static_cast<size_t>(w) * h + static_cast<size_t>(h / 4) * (w / 2) + w / 4;
                EXPECT_NEAR(bytes[static_cast<size_t>(h / 2) * w + w / 2], 16 + 219.0 / 255.0 * luma, 2);
                EXPECT_NEAR(bytes[chroma], 128 + 224.0 / 255.0 * (b - luma) / 1.8556, 2);
                EXPECT_NEAR(bytes[chroma + static_cast<size_t>(w) * h / 4], 128 + 224.0 / 255.0 * (r - luma) / 1.5748,
                            2);
            } else {
                const std::uint8_t* mid = &bytes[(static_cast<size_t>(h / 2) * w + w / 2) * 4];
                for (int i = 0; i < 3; ++i) EXPECT_EQ(mid[i], c[static_cast<size_t>(i)]) << "channel " << i;
            }
        };
        for (int k = 0; k < kFrames; ++k) {
            ASSERT_TRUE(src->RenderFrame(k, k % 2, failed));
            if (k > 0) expectFrame(k - 1);
        }
        expectFrame(kFrames - 1);
    }
}

// An encoder that keeps frames back (look-ahead, B-frames, frame threads) still holds the last of
// them when the export ends: finishing the file gets every one out, in order.
TEST(Exporter, FramesTheEncoderStillHoldsAtTheEndReachTheFile) {
    QvTest::TempDir dir;
    const std::string out = dir.File("held.mp4");
    constexpr int kFrames = 12;
    auto job = MakeJob(std::make_shared<SyntheticSource>(64, 48, kFrames), out, 30.0);
    job.encoder.preset = "veryslow";
    job.encoder.crf = 10;
    Exporter ex;
    ASSERT_TRUE(ex.Export(job));
    RunToEnd(ex);
    ASSERT_TRUE(ex.Succeeded());
    const auto frames = DecodedFrames(out, 64, 48);
    ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));
    for (int k = 0; k < kFrames; ++k) // frame k is grey 20k
        EXPECT_NEAR(frames[static_cast<size_t>(k)][(24 * 64 + 32) * 3], 20 * k, 6) << "frame " << k;
}

// The same frames exported with planes and through the encoder's own conversion decode to the
// same picture within rounding (the chroma filters differ only at sharp edges).
TEST(Exporter, PlanesMakeTheVideoTheEncodersConversionMakes) {
    auto gfx = Engine::GfxContext::CreateHeadless(false);
    if (!gfx) GTEST_SKIP() << "no headless GL here";
    QvTest::TempDir dir;
    const std::string planesFile = dir.File("planes.mp4"), pixelsFile = dir.File("pixels.mp4");
    ASSERT_TRUE(ExportInto(std::make_shared<SplitFrames>(64, 48, 5), planesFile));
    // The RGBA path: the frames read without planes, handed to the encoder to convert.
    {
        auto src = std::make_shared<SplitFrames>(64, 48, 5);
        EncoderSettings e = SmallH264(30.0);
        e.crf = 10;
        qv_enc_params p{};
        p.path = pixelsFile.c_str();
        p.width = 64;
        p.height = 48;
        p.fps = 30.0;
        p.crf = e.crf;
        p.preset = e.preset.c_str();
        p.profile = e.profile.c_str();
        p.pixel_format = QV_PIXEL_RGBA;
        p.bottom_up = 1;
        qv_enc* enc = qv_enc_open(&p);
        ASSERT_NE(enc, nullptr);
        bool failed = false;
        std::vector<std::uint8_t> rgba;
        for (int k = 0; k < 5; ++k) {
            ASSERT_TRUE(src->RenderFrame(k, k % 2, failed));
            ASSERT_TRUE(src->ReadFrame(k % 2, rgba));
            ASSERT_EQ(qv_enc_frame(enc, k, rgba.data(), nullptr, 0), 1);
        }
        ASSERT_EQ(qv_enc_close(enc), 1);
    }
    Quorvel::Native::QVAssetVideo a(1.0f, nullptr), b(1.0f, nullptr);
    ASSERT_TRUE(a.Init(planesFile));
    ASSERT_TRUE(b.Init(pixelsFile));
    a.FetchAhead = b.FetchAhead = true;
    for (int k : {0, 4}) {
        SCOPED_TRACE(k);
        a.SeekTo(k / 30.0, false);
        b.SeekTo(k / 30.0, false);
        ASSERT_NE(a.dataPtr(), nullptr);
        ASSERT_NE(b.dataPtr(), nullptr);
        double sum = 0;
        int worstInside = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t i = (static_cast<size_t>(y) * 64 + x) * 3 + c;
                    const int d = std::abs(int(a.dataPtr()[i]) - int(b.dataPtr()[i]));
                    sum += d;
                    if (std::abs(y - 24) > 6) worstInside = std::max(worstInside, d); // away from the red/blue edge
                }
        EXPECT_LT(sum / (64 * 48 * 3), 1.5);
        EXPECT_LE(worstInside, 4);
    }
}

TEST(Exporter, AnExportThatCannotMakeItsTargetsSaysSo) {
    auto gfx = Engine::GfxContext::CreateHeadless(false);
    if (!gfx) GTEST_SKIP() << "no headless GL here";
    auto root = Quorvel::Logic::NodeGroup::CreateProjectRoot();
    root->DurationType = Quorvel::Logic::EDurationType::Fixed;
    root->FixedDuration = 0.2f;
    auto settings = root->GetProp<Quorvel::Data::DataProjectSetting>();
    ASSERT_TRUE(settings);
    settings->GetParam("_resolution_preset")->Value = 9.0f; // no such size: nothing to draw into
    Quorvel::OpenProject::Current().Root = root;
    Quorvel::ProjectConfig::Instance().FPSCahced = -1.0f;
    Exporter ex;
    EXPECT_FALSE(ex.Export(Quorvel::Logic::ExportRequest{}));
    EXPECT_NE(ex.StartError().find("picture targets of 0 x 0"), std::string::npos) << ex.StartError();
    Quorvel::OpenProject::Current().Root = nullptr;
}

TEST(Exporter, ExportsTheOpenProjectIntoItsOutputFolder) {
    auto gfx = Engine::GfxContext::CreateHeadless(false);
    if (!gfx) GTEST_SKIP() << "no headless GL here";
    Exporter ex;
    Quorvel::OpenProject::Current().Root = nullptr;
    EXPECT_FALSE(ex.Export(Quorvel::Logic::ExportRequest{})) << "no project";
    EXPECT_TRUE(ex.Stopped());

    auto root = Quorvel::Logic::NodeGroup::CreateProjectRoot();
    root->DurationType = Quorvel::Logic::EDurationType::Fixed;
    root->FixedDuration = 0.2f;
    auto settings = root->GetProp<Quorvel::Data::DataProjectSetting>();
    ASSERT_TRUE(settings);
    settings->ProjectName = "Test Film";
    settings->ProjectGUID = "0d7a1c55-aaaa-bbbb-cccc-000000000001";
    Quorvel::OpenProject::Current().Root = root;
    auto output = Quorvel::Logic::Node::New<Quorvel::Logic::NodeGroup>(Quorvel::Logic::ENode::Normal);
    output->AddChild(root);
    output->ResetRTRecursive(false);
    Quorvel::OpenProject::Current().Output = output;
    std::vector<std::shared_ptr<Engine::Texture>> shown; // what the viewport is pointed at
    Quorvel::Logic::PlaybackServices::Get().SetView = [&](std::shared_ptr<Engine::Texture> t) { shown.push_back(t); };
    Engine::Prefs::SetInt("ExportCheck", 0);
    ex.InstallNodeServices();
    EXPECT_FALSE(Quorvel::Logic::NodeServices::Get().IsExporting());
    ASSERT_TRUE(ex.Export(Quorvel::Logic::ExportRequest{}));
    EXPECT_TRUE(Quorvel::Logic::NodeServices::Get().IsExporting()) << "the tree sees the export";
    EXPECT_EQ(Engine::Prefs::GetInt("ExportCheck"), 1);
    EXPECT_EQ(Engine::Prefs::GetString("Export_PROJ_GUID"), settings->ProjectGUID);
    const std::string out = ex.OutputPath();
    EXPECT_EQ(out, (fs::path(settings->ProjectPath()) / "Output" / "Test Film.mp4").string());
    EXPECT_EQ(Engine::Prefs::GetString("Export_PART"), out + ".part") << "a killed export's file, for the next start";
    RunToEnd(ex);
    EXPECT_TRUE(ex.Succeeded());
    EXPECT_EQ(Engine::Prefs::GetString("Export_PART"), "");
    EXPECT_TRUE(fs::exists(out));
    ASSERT_TRUE(root->RT && output->RT);
    EXPECT_EQ(shown, (std::vector<std::shared_ptr<Engine::Texture>>{root->RT, output->RT}))
        << "the root's picture while exporting, then the output again";
    Quorvel::Logic::PlaybackServices::Reset();
    output->Destroy();
    Quorvel::OpenProject::Current().Output = nullptr;
    auto fps = Quorvel::ProjectConfig::Instance().FPS();
    EXPECT_EQ(Probe("-count_frames -select_streams v:0 -show_entries stream=nb_read_frames", out),
              std::to_string(Engine::RoundToInt(0.2f * fps)));
    EXPECT_FALSE(Quorvel::Logic::NodeServices::Get().IsExporting());
    Quorvel::Logic::NodeServices::Reset();
    Quorvel::OpenProject::Current().Root = nullptr;
    std::error_code ec;
    fs::remove_all(settings->ProjectPath(), ec);
}
