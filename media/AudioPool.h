#pragma once
// Decoded audio shared between layers: every asset that plays the same file at the same format
// holds the same samples. The pool keeps only weak references, so a track is freed as soon as the
// last asset releases it.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace Quorvel::Native {

class SharedAudio {
public:
    enum class State { Loading, Ready, Failed, Abandoned };

    SharedAudio(std::string path, int rate, int channels) : path_(std::move(path)), rate_(rate), channels_(channels) {}

    const std::string& Path() const { return path_; }
    int Rate() const { return rate_; }
    int Channels() const { return channels_; }

    State GetState() const { return state_.load(std::memory_order_acquire); }
    float Progress() const { return progress_.load(); }
    // The interleaved samples once Ready; none before. Immutable, so any thread may read them.
    std::shared_ptr<const std::vector<float>> Samples() const {
        return GetState() == State::Ready ? samples_ : nullptr;
    }

    // Loader side (the one asset that created the entry).
    void SetProgress(float p) { progress_.store(p); }
    void Publish(std::shared_ptr<const std::vector<float>> samples);
    void Fail() { state_.store(State::Failed, std::memory_order_release); }
    // The loader stopped before the end: another holder must load the track again.
    void Abandon() { state_.store(State::Abandoned, std::memory_order_release); }

private:
    std::string path_;
    int rate_;
    int channels_;
    std::shared_ptr<const std::vector<float>> samples_;
    std::atomic<float> progress_{0.0f};
    std::atomic<State> state_{State::Loading};
};

class AudioPool {
public:
    static AudioPool& Instance();

    // The live entry for (path, rate, channels), or a new one in state Loading; `created` tells
    // the caller that it is the loader. Abandoned and failed entries are replaced.
    std::shared_ptr<SharedAudio> Acquire(const std::string& path, int rate, int channels, bool& created);
    // Forgets the entry so the next Acquire makes a new one (after a failed or abandoned load).
    void Forget(const std::shared_ptr<SharedAudio>& entry);
    // Entries still held by some asset.
    int LiveCount();

private:
    using Key = std::tuple<std::string, int, int>;
    std::mutex mutex_;
    std::map<Key, std::weak_ptr<SharedAudio>> entries_;
};

} // namespace Quorvel::Native
