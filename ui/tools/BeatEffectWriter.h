#pragma once
// Writes the keys and props of a beat effect onto a target layer: for every beat of the source
// layer (its bookmarks), keys around the beat's moment on the effect's parameters, after the
// effect's prop has been found or made and its earlier keys cleared. Written directly into the
// props, not as an undo step.
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Quorvel::Data {
class AnimParam;
class NData;
} // namespace Quorvel::Data
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class BeatEffectWriter {
public:
    // Duration and amount 0..1, as the panel's sliders give them.
    BeatEffectWriter(Logic::Node& source, Logic::Node& target, std::string effect, float duration, float amount);

    // False (nothing written) with fewer than three beats, or for an audio layer targeting itself.
    bool Write();
    // The prop the effect keys (found or made by Write).
    const std::shared_ptr<Data::NData>& Prop() const { return prop_; }
    // The half-width in seconds of a beat at t between p and n.
    static float HalfWidth(float duration, float t, float p, float n);

private:
    struct Key;
    void prepare();
    void beat(size_t i, const std::vector<float>& worldTimes);
    void alignMarks(const std::vector<float>& worldTimes);
    std::shared_ptr<Data::AnimParam> param(const std::string& key, int component = -1) const;
    void add(const std::string& key, int component, const std::vector<Key>& keys);
    void clear(const std::string& key);
    float frac(float worldTime) const;

    Logic::Node& source_;
    Logic::Node& target_;
    std::string effect_;
    float d_, a_;
    std::shared_ptr<Data::NData> prop_;
    std::mt19937 random_{std::random_device{}()};
};

} // namespace Quorvel::UI
