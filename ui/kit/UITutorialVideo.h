#pragma once
// A short tutorial clip played through the media library into a texture that a raw image shows:
// the first frame comes at once, playback follows real time and loops; pausing holds the frame.
#include "engine/scene/Component.h"

#include <memory>
#include <string>

namespace Engine {
class Texture2D;
}
namespace Engine::UI {
class RawImage;
}

struct qv_vdec;

namespace Quorvel::UI {

class UITutorialVideo : public Engine::Behaviour {
public:
    Engine::UI::RawImage* Target = nullptr;

    // The clip file of the resource `path` ("Video/Tutorial/<language>/<name>"), or "".
    static std::string Find(const std::string& path);
    // Opens `file` paused on its first frame; false (and nothing shown) when it cannot be read.
    bool Open(const std::string& file);
    void Play() { playing_ = true; }
    void Pause() { playing_ = false; }
    bool Playing() const { return playing_; }
    bool IsOpen() const { return decoder_ != nullptr; }
    // The clip's frame size (0 when closed).
    int Width() const;
    int Height() const;
    double CurrentTime() const { return frameTime_; }
    const std::shared_ptr<Engine::Texture2D>& Texture() const { return texture_; }
    // Releases the decoder and the texture.
    void Release();

    void Update() override;
    void OnDestroy() override { Release(); }

private:
    void show(const unsigned char* rgb);

    qv_vdec* decoder_ = nullptr;
    std::shared_ptr<Engine::Texture2D> texture_;
    bool playing_ = false;
    double clock_ = 0.0, frameTime_ = 0.0, duration_ = 0.0;
};

} // namespace Quorvel::UI
