#pragma once
// Base of the layers that show one imported file: a video, a still image or an audio track. It
// holds the file's audio, places and trims the layer inside its media with a stretch factor,
// gives the layer's fitted picture size and feeds the layer's samples into the project's mix.
#include "media/EMedia.h"
#include "model/nodes/Node.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Native {
class QVAssetAudio;
}
namespace Quorvel::Data {
class DataAudioFilter;
}

namespace Quorvel::Logic {

class NodeMedia : public Node {
    QV_SERIAL_CLASS(NodeMedia)
public:
    NodeMedia();
    explicit NodeMedia(ENode type);
    ~NodeMedia() override;

    // Second construction step (Node::New): the kind's own props after the transform.
    void OnConstructed() override;

    // The decoded audio track of the file, or none (images, silent videos). Stored.
    std::shared_ptr<Native::QVAssetAudio> AssetAudio;

    EMedia GetMediaType() const;

    // ---- slots added by media layers ----
    // Spans the time line record over the whole media (video and audio layers).
    virtual void ResetTimeLineData() {}
    // The time line over the whole of a media of this duration, from its start, unstretched.
    void ResetTimeLineTo(float duration);
    virtual std::string GetAssetPath() const { return ""; }
    // Points the assets at another file; an empty path marks them broken.
    virtual void SetAssetPath(const std::string& path) {}

    // ---- time line: the window inside the media, stretched ----
    bool TimeInRange(float wtime, bool checkReleaseMemory) override;
    void SetTimeLinePos(float pos) override;
    float GetTimeLineStart() const override;
    float GetTimeLineEnd() const override;
    float GetTimeLineDuration() const override;
    // Trim points inside the media: p is a fraction of the media duration from that end.
    void TrimLeft(float p) override;
    void TrimRight(float p) override;

    // ---- picture size ----
    glm::vec2 GetSize(bool crop) const override;
    // The media's picture size (rotation applied); 0 x 0 without a picture.
    virtual glm::vec2 SourceSize() const { return glm::vec2(0.0f); }

    // ---- audio mix ----
    // Interleaved index into the track for the project stream position `sizePos` (−1: silence);
    // `posTime` receives the layer-local time of that sample.
    std::int64_t MapToPCM(std::int64_t sizePos, float& posTime);
    void AudioPreFilter(std::int64_t startPos, int packLen) override;
    // Once per frame on the main thread: the visible audio filters re-read their parameters and
    // are published, as one list, to the packs of the audio thread.
    void OnFetched(float wtime) override;
    float GetAudioData(std::int64_t sizePos, int packLen, int index, bool considerFilter) override;

    // The fitted-size rule on plain values: a source of `source` pixels shown in a viewport panel
    // of `viewport` units with the crop window's width fraction `crop`.
    static glm::vec2 FitSize(glm::vec2 source, glm::vec2 viewport, float crop);

protected:
    // Points the layer's cached volume parameters at its volume prop's (after building or reading).
    void BindAudioVolume();
    // Past its end during an export: video layers free their decoder here.
    virtual void ReleasePastEnd() {}

private:
    // The pack the audio filters have run over (shared by every caller; one pack at a time under
    // the project tree's lock).
    std::vector<float> audioFiltered_;
    std::vector<float> audioFiltered2_;
    const std::vector<float>* filteredPack_ = nullptr;
    std::int64_t audioFilterPos_ = 0;
    // The samples of the pack in hand: read once per pack, not once per value.
    std::shared_ptr<const std::vector<float>> packPCM_;
    using FilterList = std::vector<std::shared_ptr<Data::DataAudioFilter>>;
    // The filters of the last frame; none before the first frame (the props are read directly).
    std::atomic<std::shared_ptr<const FilterList>> filters_;
    FilterList VisibleFilters() const;
};

} // namespace Quorvel::Logic
