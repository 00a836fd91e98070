#pragma once
// The exporter (App.Exporter): a named-state machine stepped up to ten times per engine frame that
// renders the project frame by frame, reads each picture back, mixes its audio and hands both to
// the native encoder. The file is written under a temporary name and renamed only when the
// encoder has finished, so a failed or stopped export leaves nothing under the final name.
//
// States: "_None" (idle), "_Export" (render frame k), "_Encode" (encode frame k - 1, read back
// from the other target), "_Paused", "_AppendTemplate".
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/StateProcess.h"
#include "media/export/EncodeWorker.h"
#include "media/export/EncoderSettings.h"
#include "media/export/ExportFrameSource.h"

namespace Quorvel::Logic {

struct ExportRequest;

class Exporter {
public:
    static constexpr int kStepsPerFrame = 10;
    // Steps stop for the frame once this much time has gone, so a project whose frames take long
    // to draw leaves the window its frames (progress, pause and stop) between them.
    static constexpr std::chrono::milliseconds kFrameBudget{50};

    struct Job {
        std::shared_ptr<ExportFrameSource> source;
        EncoderSettings encoder;
        std::string outputPath;
        std::string projectGuid;
        bool mini = false;
        // MINI exports: the exported layer's kept span End - Start (seconds); Process is the time
        // reached within it.
        float miniSpan = 0.0f;
        bool appendTemplate = false;
        // The saved project file the template code frames carry (appendTemplate); empty when the
        // project has none.
        std::string templateFile;
        // Desktop delivery: open the output folder once the file is there.
        bool openFolderWhenDone = false;
    };

    Exporter();
    ~Exporter();
    Exporter(const Exporter&) = delete;
    Exporter& operator=(const Exporter&) = delete;

    // Answers the node tree's "is an export running" from this exporter (which must outlive
    // the tree's use of it).
    void InstallNodeServices();

    // Makes the job of `request` for the open project and starts it; false (the reason in
    // StartError) when the job cannot be made or the encoder does not open. The preparation an
    // export needs first is ExportStart's (project/): screens start an export there.
    bool Export(const ExportRequest& request);
    // Opens the encoder for `job` and enters "_Export"; false (logged, state stays "_None", no
    // recovery keys touched) when the encoder does not open.
    bool Export(Job job);
    // One engine frame: ten steps, or fewer once kFrameBudget has gone (at least one).
    void Update();
    void Step();

    bool Exporting() const;
    bool Paused() const { return state_.CurrentState() == "_Paused"; }
    bool Stopped() const { return state_.CurrentState() == "_None" || state_.CurrentState().empty(); }
    const std::string& State() const { return state_.CurrentState(); }
    // Frames done / total (MINI: the time reached within the layer's kept span).
    float Process() const;
    // Real seconds since the export started.
    double TimeUsed() const;
    // Duration of the last frame step times the frames still to do.
    double TimeLeft() const;
    void Pause() { pauseAsked_ = true; }
    void Continue();
    // Points the viewport at the root's picture over a black output; called at the start and
    // again whenever the targets were made anew during an export.
    void ShowExportView();

    // Ends the export: with `save` the file is finished and delivered; without, the encoder is
    // abandoned and its temporary file removed. Nothing when no export runs.
    void Stop(bool save);

    // The last export's result: true once a file was finished under OutputPath().
    bool Succeeded() const { return succeeded_; }
    // True when the last export ended on an error (a frame or the file could not be written, as
    // on a full disk), not by a stop; its temporary file is gone then.
    bool Failed() const { return failed_; }
    const std::string& OutputPath() const { return job_.outputPath; }
    std::int64_t CurrentFrame() const { return frame_; }
    // Why the last Export(request) could not start, in words; empty when it started.
    const std::string& StartError() const { return startError_; }
    // The running or last export's job (its source released once it ended).
    const Job& CurrentJob() const { return job_; }

    // Where the exporting thread's time went in the running or last export, in seconds: drawing
    // the frames (with the waits on the GPU that drawing makes), reading their pictures back, and
    // waiting for the encoder's worker (to take a frame, and to finish at the end).
    struct Timings {
        double drawing = 0.0;
        double readBack = 0.0;
        double encoderWait = 0.0;
    };
    Timings LastTimings() const;

    // Where the video goes: "output.mp4" in the persistent data folder on phones; on desktop
    // "<ProjectName>.mp4" in `exportLocation` when that folder exists, else in the project's
    // "Output" folder (created). A project name cannot lead outside that folder.
    static std::string OutputPathFor(const std::string& projectName, const std::string& projectPath,
                                     const std::string& exportLocation, bool mobile);
    // Frames of a MINI export of a layer's kept span [start, end] (local seconds).
    static std::int64_t MiniFrameCount(float start, float end, float fps);

private:
    std::string StepExport();
    std::string StepEncode();
    std::string StepPaused();
    std::string StepAppendTemplate();
    bool EncodeFrame(std::int64_t k, int slot);
    void Fail(const std::string& why);
    void Close(bool save);

    StateProcess state_{true};
    Job job_;
    std::unique_ptr<EncodeWorker> worker_; // owns the encoder while the export runs
    bool planes_ = false;                  // the source reads its pictures back as the video's planes
    std::int64_t frame_ = 0;
    std::int64_t rendered_ = -1; // the frame already drawn (a step may run twice after a reset)
    std::int64_t total_ = 0;
    std::int64_t audioEncoded_ = 0; // sample frames of the mix already handed over
    Timings timings_;
    bool pauseAsked_ = false;
    bool succeeded_ = false;
    bool failed_ = false;
    std::string startError_;
    std::chrono::steady_clock::time_point started_{};
    std::chrono::steady_clock::time_point lastFrameDone_{};
    double lastFrameSeconds_ = 0.0;
};

} // namespace Quorvel::Logic
