#include "media/AudioPool.h"

namespace Quorvel::Native {

void SharedAudio::Publish(std::shared_ptr<const std::vector<float>> samples) {
    samples_ = std::move(samples);
    progress_.store(1.0f);
    state_.store(State::Ready, std::memory_order_release);
}

AudioPool& AudioPool::Instance() {
    static AudioPool pool;
    return pool;
}

std::shared_ptr<SharedAudio> AudioPool::Acquire(const std::string& path, int rate, int channels, bool& created) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second.expired() ? entries_.erase(it) : std::next(it);
    Key key{path, rate, channels};
    if (auto it = entries_.find(key); it != entries_.end()) {
        if (auto entry = it->second.lock()) {
            auto state = entry->GetState();
            if (state == SharedAudio::State::Loading || state == SharedAudio::State::Ready) {
                created = false;
                return entry;
            }
        }
    }
    auto entry = std::make_shared<SharedAudio>(path, rate, channels);
    entries_[key] = entry;
    created = true;
    return entry;
}

void AudioPool::Forget(const std::shared_ptr<SharedAudio>& entry) {
    if (!entry) return;
    std::lock_guard lock(mutex_);
    Key key{entry->Path(), entry->Rate(), entry->Channels()};
    if (auto it = entries_.find(key); it != entries_.end() && it->second.lock() == entry) entries_.erase(it);
}

int AudioPool::LiveCount() {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& [key, weak] : entries_)
        if (!weak.expired()) ++n;
    return n;
}

} // namespace Quorvel::Native
