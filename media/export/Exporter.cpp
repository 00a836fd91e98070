#include "media/export/Exporter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/Extension.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/CommandBuffer.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "media/export/ExportRequest.h"
#include "media/export/ScopeSeconds.h"
#include "media/native/QVNative.h"
#include "mini/TPCoder.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeServices.h"
#include "model/playback/PlaybackServices.h"
#include "project/ProjectFiles.h"

namespace Quorvel::Logic {

namespace {
constexpr const char* kNone = "_None";
constexpr const char* kExport = "_Export";
constexpr const char* kEncode = "_Encode";
constexpr const char* kPaused = "_Paused";
constexpr const char* kAppendTemplate = "_AppendTemplate";

// A file name made from a project name: no folder parts, no control characters.
std::string SafeFileStem(const std::string& name) {
    std::string out;
    for (unsigned char c : name) out += (c < 0x20 || c == '/' || c == '\\' || c == ':') ? '_' : static_cast<char>(c);
    if (out.find_first_not_of(". ") == std::string::npos) out = "output";
    return out;
}
} // namespace

Exporter::Exporter() {
    state_.RegisterState(kNone, [](StateProcess&) { return std::string(kNone); });
    state_.RegisterState(kExport, [this](StateProcess&) { return StepExport(); });
    state_.RegisterState(kEncode, [this](StateProcess&) { return StepEncode(); });
    state_.RegisterState(kPaused, [this](StateProcess&) { return StepPaused(); });
    state_.RegisterState(kAppendTemplate, [this](StateProcess&) { return StepAppendTemplate(); });
    state_.Reset(kNone);
}

Exporter::~Exporter() = default; // a worker still running abandons its file

std::string Exporter::OutputPathFor(const std::string& projectName, const std::string& projectPath,
                                    const std::string& exportLocation, bool mobile) {
    namespace fs = std::filesystem;
    if (mobile) return (fs::path(Engine::Platform::PersistentDataPath()) / "output.mp4").string();
    // Short enough for the file system with the encoder's ".part" while it writes; a sample named
    // by a text key gives its words.
    std::string file = Project::ProjectFiles::FitFileName(SafeFileStem(Extension::LocString(projectName)) + ".mp4",
                                                          255 - 5);
    std::error_code ec;
    if (!exportLocation.empty() && fs::is_directory(exportLocation, ec))
        return (fs::path(exportLocation) / file).string();
    fs::path folder = fs::path(projectPath) / "Output";
    fs::create_directories(folder, ec);
    if (ec) Engine::Log::Error("can't create the export folder: " + folder.string());
    return (folder / file).string();
}

std::int64_t Exporter::MiniFrameCount(float start, float end, float fps) {
    // Frame k is exported up to and including the first k >= (End - Start) x fps - 1: a whole
    // number of frames in the span exports exactly that many.
    double last = (static_cast<double>(end) - start) * fps - 1.0;
    if (!(last > 0.0)) return 1;
    return static_cast<std::int64_t>(std::ceil(last)) + 1;
}

void Exporter::InstallNodeServices() {
    NodeServices::Get().IsExporting = [this] { return Exporting(); };
}

bool Exporter::Export(const ExportRequest& request) {
    if (!Stopped()) {
        startError_ = "an export is already running";
        return false;
    }
    auto job = request.MakeJob(startError_);
    if (!job) return false;
    if (Export(std::move(*job))) return true;
    startError_ = "can't init encoder, please check error log.";
    return false;
}

bool Exporter::Export(Job job) {
    if (!Stopped()) {
        Engine::Log::Warning("an export is already running");
        return false;
    }
    succeeded_ = false;
    failed_ = false;
    const auto& e = job.encoder;
    if (!job.source || job.source->FrameCount() <= 0 || job.outputPath.empty()) {
        Engine::Log::Error("can't init encoder, please check error log.");
        return false;
    }
    qv_enc_params p{};
    p.path = job.outputPath.c_str();
    p.width = e.width;
    p.height = e.height;
    p.fps = e.fps;
    p.codec = e.codec;
    p.crf = e.crf;
    p.bitrate_mbps = e.bitrateMbps;
    p.preset = e.preset.c_str();
    p.profile = e.profile.c_str();
    p.pixel_format = QV_PIXEL_RGBA;
    p.audio_rate = e.audioRate;
    p.audio_channels = e.audioChannels;
    p.audio_bitrate = e.audioBitrate;
    p.hw = e.hardware ? 1 : 0;
    p.bottom_up = job.source->BottomUp() ? 1 : 0;
    worker_ = EncodeWorker::Open(p);
    if (!worker_) {
        Engine::Log::Error("can't init encoder, please check error log.");
        return false;
    }
    job_ = std::move(job);
    // Pictures converted on the GPU are read back at 1.5 bytes a pixel and not converted again.
    planes_ = job_.source->UsePlanes();
    total_ = job_.source->FrameCount();
    frame_ = 0;
    rendered_ = -1;
    audioEncoded_ = 0;
    timings_ = {};
    pauseAsked_ = false;
    started_ = lastFrameDone_ = std::chrono::steady_clock::now();
    lastFrameSeconds_ = 0.0;
    if (!job_.mini) {
        Engine::Prefs::SetInt("ExportCheck", Engine::Prefs::GetInt("ExportCheck", 0) + 1);
        Engine::Prefs::SetString("Export_PROJ_GUID", job_.projectGuid);
        // What the encoder writes until the end: a start after a killed export removes it.
        Engine::Prefs::SetString("Export_PART", job_.outputPath + ".part");
    }
    ShowExportView();
    state_.Reset(kExport);
    return true;
}

void Exporter::Continue() {
    pauseAsked_ = false;
    // The time left is measured on the next frame, which must not count the pause.
    lastFrameDone_ = std::chrono::steady_clock::now();
}

void Exporter::ShowExportView() {
    // The output target stays black while exporting (the draws leave it alone): the viewport shows
    // the root's picture.
    const auto& project = Quorvel::OpenProject::Current();
    if (project.Output && project.Output->RT) {
        Engine::CommandBuffer black("export start");
        black.SetRenderTarget(project.Output->RT);
        black.ClearRenderTarget(false, true, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
        black.Execute();
    }
    if (project.Root && project.Root->RT) PlaybackServices::Get().SetView(project.Root->RT);
}

void Exporter::Update() {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kStepsPerFrame && !Stopped(); ++i) {
        Step();
        if (std::chrono::steady_clock::now() - start >= kFrameBudget) break;
    }
}

void Exporter::Step() { state_.Update(); }

bool Exporter::Exporting() const {
    const auto& s = state_.CurrentState();
    return s == kExport || s == kEncode || s == kAppendTemplate;
}

float Exporter::Process() const {
    if (job_.mini && job_.miniSpan > 0.0f && job_.encoder.fps > 0.0)
        return static_cast<float>(static_cast<double>(frame_) / job_.encoder.fps / job_.miniSpan);
    if (total_ <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(frame_) / static_cast<double>(total_));
}

double Exporter::TimeUsed() const {
    if (Stopped()) return 0.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

Exporter::Timings Exporter::LastTimings() const {
    Timings t = timings_;
    if (worker_) t.encoderWait += worker_->WaitSeconds();
    return t;
}

double Exporter::TimeLeft() const {
    return lastFrameSeconds_ * static_cast<double>(std::max<std::int64_t>(0, total_ - frame_));
}

std::string Exporter::StepExport() {
    if (frame_ >= total_ || rendered_ == frame_) return kEncode;
    bool failed = false;
    const ScopeSeconds drawing(timings_.drawing);
    if (!job_.source->RenderFrame(frame_, static_cast<int>(frame_ % 2), failed)) {
        if (failed) Fail("can't render frame " + std::to_string(frame_));
        return kExport; // still loading (or failed: Fail has reset the machine)
    }
    rendered_ = frame_;
    return kEncode;
}

std::string Exporter::StepEncode() {
    // Encode the frame drawn one step earlier (its target has had a frame's time to finish) while
    // the GPU draws this one; then this one's remaining GPU work.
    if (frame_ > 0 && !EncodeFrame(frame_ - 1, static_cast<int>((frame_ - 1) % 2))) return kNone;
    if (frame_ < total_) {
        const ScopeSeconds drawing(timings_.drawing);
        job_.source->EndFrame(static_cast<int>(frame_ % 2));
    }
    auto now = std::chrono::steady_clock::now();
    lastFrameSeconds_ = std::chrono::duration<double>(now - lastFrameDone_).count();
    lastFrameDone_ = now;
    if (frame_ >= total_) {
        if (job_.appendTemplate) return kAppendTemplate;
        Stop(true);
        return kNone;
    }
    ++frame_;
    if (pauseAsked_) return kPaused;
    return kExport;
}

std::string Exporter::StepPaused() { return pauseAsked_ ? kPaused : kExport; }

namespace {
// Reverses the row order of a tightly packed RGBA picture in place.
void FlipRows(std::vector<std::uint8_t>& rgba, int width, int height) {
    const size_t row = static_cast<size_t>(width) * 4;
    if (rgba.size() < row * static_cast<size_t>(height)) return;
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(row * top),
                         rgba.begin() + static_cast<std::ptrdiff_t>(row * (top + 1)),
                         rgba.begin() + static_cast<std::ptrdiff_t>(row * bottom));
}
} // namespace

std::string Exporter::StepAppendTemplate() {
    // One code frame per step after the last video frame; the video stays as it is when the
    // project cannot be carried (it is saved either way).
    auto& coder = MINI::TPCoder::Main();
    if (!coder.Appending()) {
        const std::string& file = job_.templateFile;
        std::string why = file.empty() ? "the project has no saved file" : "";
        if (!why.empty() ||
            !coder.BeginAppend(file, job_.encoder.width, job_.encoder.height, job_.encoder.fps, total_, &why)) {
            Engine::Log::Warning("template not appended: " + why);
            Stop(true);
            return kNone;
        }
    }
    std::vector<std::uint8_t> frame;
    std::vector<std::int64_t> at;
    bool last = false;
    if (!worker_ || !coder.NextAppendFrame(frame, at, last)) {
        Stop(true);
        return kNone;
    }
    // The encoder reads every frame in the row order of the GPU read-back.
    if (job_.source->BottomUp()) FlipRows(frame, job_.encoder.width, job_.encoder.height);
    // Code frames queue behind the video frames on the encoder's worker, which owns the encoder
    // for the whole export.
    for (std::int64_t index : at)
        if (!worker_->Submit(index, std::vector<std::uint8_t>(frame), {})) {
            Engine::Log::Error("can't encode template code frame " + std::to_string(index));
            Stop(true);
            return kNone;
        }
    if (last) {
        Stop(true);
        return kNone;
    }
    return kAppendTemplate;
}

bool Exporter::EncodeFrame(std::int64_t k, int slot) {
    // A picture like the frame before's is not read back: the encoder shows that one again.
    const bool repeat = k > 0 && job_.source->SamePicture(slot);
    std::vector<std::uint8_t> image = worker_ && !repeat ? worker_->TakeBuffer() : std::vector<std::uint8_t>{};
    const size_t pixels = static_cast<size_t>(job_.encoder.width) * static_cast<size_t>(job_.encoder.height);
    bool read = true;
    if (worker_ && !repeat) {
        const ScopeSeconds reading(timings_.readBack);
        read = job_.source->ReadFrame(slot, image) && image.size() == (planes_ ? pixels * 3 / 2 : pixels * 4);
    }
    if (!worker_ || !read) {
        Fail("can't read back frame " + std::to_string(k));
        return false;
    }
    // The frame's audio: sample frames [start(k), start(k+1)), boundaries from the frame index
    // so fractional rates never drift; pulled in packs, never as one buffer for the project.
    const int ch = job_.encoder.audioChannels;
    std::int64_t end = FrameStartSample(k + 1, job_.encoder.fps, job_.encoder.audioRate);
    std::int64_t count = k < total_ ? std::max<std::int64_t>(0, end - audioEncoded_) : 0;
    std::vector<float> audio(static_cast<size_t>(count * ch), 0.0f);
    if (AudioMixSource* mix = job_.source->Audio(); mix && count > 0) {
        constexpr std::int64_t kPack = 4096;
        std::int64_t first = (job_.source->AudioStartSample() + audioEncoded_) * ch;
        for (std::int64_t done = 0; done < count * ch; done += kPack) {
            int len = static_cast<int>(std::min<std::int64_t>(kPack, count * ch - done));
            PullAudioPack(*mix, first + done, len, audio.data() + done);
        }
    }
    // Converted and encoded on the worker while the next frame draws.
    using Picture = EncodeWorker::Picture;
    if (!worker_->Submit(k, std::move(image), std::move(audio),
                         repeat    ? Picture::Repeat
                         : planes_ ? Picture::Planes
                                   : Picture::Pixels)) {
        Fail("can't encode frame " + std::to_string(worker_->FailedFrame()));
        return false;
    }
    audioEncoded_ += count;
    return true;
}

void Exporter::Fail(const std::string& why) {
    Engine::Log::Error("export failed: " + why);
    Close(false);
    failed_ = true;
}

void Exporter::Stop(bool save) {
    if (!worker_ || Stopped()) return;
    Close(save);
}

void Exporter::Close(bool save) {
    if (Quorvel::OpenProject::Current().Output && Quorvel::OpenProject::Current().Output->RT)
        PlaybackServices::Get().SetView(Quorvel::OpenProject::Current().Output->RT);
    // Every frame handed over reaches the encoder before it finishes (or is abandoned).
    const bool finishing = save;
    if (worker_ && save && !worker_->Drain()) {
        Engine::Log::Error("export failed: can't encode frame " + std::to_string(worker_->FailedFrame()));
        save = false;
    }
    bool ok = false;
    if (worker_) {
        timings_.encoderWait += worker_->WaitSeconds();
        if (save) {
            const ScopeSeconds flushing(timings_.encoderWait); // the encoder's delayed frames
            ok = worker_->Finish();
            if (!ok) Engine::Log::Error("export failed: can't finish the video file " + job_.outputPath);
        } else {
            worker_->Abandon();
        }
    }
    worker_.reset();
    state_.Reset(kNone);
    MINI::TPCoder::Main().Destroy();
    Engine::Prefs::SetInt("ExportCheck", 0);
    Engine::Prefs::SetString("Export_PART", "");
    succeeded_ = ok;
    failed_ = finishing && !ok;
    if (ok) {
        Engine::Log::Info("[export finished]");
        if (job_.openFolderWhenDone)
            Engine::Platform::OpenFolder(std::filesystem::path(job_.outputPath).parent_path().string());
    }
    job_.source.reset();
}

} // namespace Quorvel::Logic
