#pragma once
// Base of the audio-filter props. A filter is a libavfilter chain over the project stream
// (interleaved float, 44100 Hz, 2 channels) that its parameters describe.
//
// Threads: Update runs on the main thread once per frame and only publishes the chain text;
// Process runs for one pack at a time under the project tree's lock (audio thread during
// playback, main thread during export), and it alone touches the native filter, so the
// native handle is never used by two threads at once.
#include <atomic>
#include <memory>
#include <string>

#include "model/params/NData.h"

struct qv_afilter;

namespace Quorvel::Data {

class DataAudioFilter : public NData {
    QV_SERIAL_CLASS(DataAudioFilter)
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;

    DataAudioFilter() = default;
    explicit DataAudioFilter(Logic::NodeBase* node) : NData(node) {}
    ~DataAudioFilter() override;

    bool IsHidable() const override { return true; }

    // Re-reads the parameters into the filter (once per frame for every visible filter).
    virtual void Update();
    // Filters `count` interleaved values. A filter that cannot run passes its input through.
    void Process(const float* input, float* output, int count);

    // The chain for the current parameter values ("" passes audio through).
    virtual std::string FilterChain() { return ""; }

private:
    std::atomic<std::shared_ptr<const std::string>> chain_;
    qv_afilter* filter_ = nullptr; // Process only
    std::string applied_;          // Process only: the chain the filter runs
    std::string refused_;          // Process only: the last chain the library refused
};

} // namespace Quorvel::Data
