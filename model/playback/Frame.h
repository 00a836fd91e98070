#pragma once
// One request to produce the picture of one frame of a layer. It walks the layer through the
// fetch-and-draw cycle (start loading, wait for the decoders, refresh the native textures, wait
// for time interpolation, draw) over as many engine frames as loading takes. A request of the
// fetch manager follows the manager's current layer and may keep the finished picture in the
// frame cache; a bare request names its layer and keeps nothing.
#include <cstdint>
#include <limits>
#include <memory>

namespace Engine {
class RenderTexture;
}

namespace Quorvel::Logic {

class FetchManager;
class Node;
class TexProxy;

class Frame {
public:
    enum class EState : int { Pending = 0, Decoding = 1, Interpolation = 2, Rendering = 3, Finished = 4 };

    // A request of `owner`; with saveCache (and a picture layer) its index is marked pending.
    Frame(int index, FetchManager* owner, bool saveCache);
    // A bare request for `node`: no owner, no cache.
    Frame(int index, std::shared_ptr<Node> node);
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    std::shared_ptr<TexProxy> TexBridge;
    EState State = EState::Pending;
    // Drawn while playing with a draft 3D scene: a picture for playback only, drawn again in full
    // when a seek or the end of playback shows it.
    bool Draft = false;
    int Index = 0;
    float StartTime = 0.0f;
    float FinishedTime = std::numeric_limits<float>::max();

    // The owner's current layer, else the bare request's layer.
    std::shared_ptr<Node> GetNode() const;
    FetchManager* Owner() const { return owner_; }
    bool SavesCache() const { return saveCache_; }

    // The same index and owner without the cache.
    std::shared_ptr<Frame> CloneForRefetch() const;
    // Advances as far as it can now; true once finished (in this call or earlier).
    bool Fetch();
    // Only the first step: a pending request starts loading its layer's media for its time (the
    // decoders work while the window shows the frame before); nothing is drawn.
    void StartLoading();
    // Releases the cached picture.
    void Destroy();
    // The output target while it still holds the picture this request drew (nothing was written
    // into it since), else none.
    std::shared_ptr<Engine::RenderTexture> PictureInOutput() const;

private:
    float Now() const;

    FetchManager* owner_ = nullptr; // non-owning: the manager outlives its requests
    std::shared_ptr<Node> node_;
    bool saveCache_ = false;
    std::weak_ptr<Engine::RenderTexture> drawnOutput_;
    std::uint64_t drawnWrites_ = 0;
};

} // namespace Quorvel::Logic
