#pragma once
// The panel that decodes a whole video layer ahead of time into its prefetch file, so playback
// reads decoded frames: its own decoder at the preview size feeds the file frame by frame (five
// frames per shown frame at most) while the panel shows the progress, the cache size and the
// storage; the user starts or pauses, clears, or keeps the cache.
#include "core/StateProcess.h"
#include "engine/scene/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Engine::UI {
class Image;
class Label;
class Button;
class Slider;
} // namespace Engine::UI

namespace Quorvel::Native {
class QVAssetVideo;
}
namespace Quorvel::Logic {
class NodeMediaVideo;
class Prefetcher;
} // namespace Quorvel::Logic

namespace Quorvel::UI {

class UIPrefetcher : public Engine::Behaviour {
public:
    static constexpr int StepsPerFrame = 10;
    // Less free storage than this (MB) refuses to start a cache (tests on a full disk lower it).
    inline static std::int64_t MinFreeMB = 2048;

    Engine::UI::Slider* Progress = nullptr;
    Engine::UI::Label* SizeLabel = nullptr;
    Engine::UI::Label* SpaceLabel = nullptr;
    Engine::UI::Label* StartLabel = nullptr;
    Engine::UI::Image* StartIcon = nullptr;
    Engine::UI::Button* SaveBtn = nullptr;
    Engine::UI::Button* ClearBtn = nullptr;
    // The keep and clear buttons' faces while the cache has enough data (grey otherwise).
    glm::vec4 FillColor1{0.27f, 0.52f, 0.95f, 1.0f};
    glm::vec4 FillColor3{0.80f, 0.30f, 0.30f, 1.0f};

    static UIPrefetcher* Open(Engine::SceneObject* parent);

    void Activate(const std::shared_ptr<Logic::NodeMediaVideo>& node);
    void OnClickStart();
    void OnClickClear();
    void OnClickSave();
    void Deactivate();
    void StartFetch();
    void Stop();
    void RefreshIcon();
    bool IsFetching() const { return state_.CurrentState() != "_None"; }
    bool IsShown() const;
    const std::shared_ptr<Logic::Prefetcher>& Cache() const { return prefetcher_; }

    // The decode scale for a preview of `preview` pixels and a video of `video` pixels: the
    // ratio of the smaller sides, 0.1..1.
    static float DecodeScale(glm::vec2 preview, glm::vec2 video);
    static std::string SizeText(std::int64_t bytes);
    static std::string SpaceText(std::int64_t cacheMB, std::int64_t busyMB, std::int64_t totalMB);

    void Update() override;
    void OnDestroy() override;

private:
    std::string stepFetch();
    std::string stepSave();
    void disposeDecoder();

    std::shared_ptr<Logic::NodeMediaVideo> node_;
    StateProcess state_{true};
    std::shared_ptr<Native::QVAssetVideo> asset_;
    std::shared_ptr<Logic::Prefetcher> prefetcher_;
    std::int64_t totalSpace_ = 0, busySpace_ = 0;
};

} // namespace Quorvel::UI
