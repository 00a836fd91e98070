#pragma once
// The per-character animation of a 2D text layer: user-added entries that each animate the text
// letter by letter, word by word or line by line, staggered along the text in a chosen order and
// driven by one shared evolution. Each entry moves, scales, rotates, shears or recolours its groups'
// quads or flickers them through other glyphs, in place on the layout the view just regenerated.
// The prop also stores the settings of the view's per-character effect pass.
#include "engine/textmesh/TextLayout.h"
#include "model/params/NData.h"
#include "props/text/TextPipe.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace Engine {
class TextMesh;
}
namespace Quorvel::Logic {
class NodeViewText2;
}

namespace Quorvel::Data {

class PList;

class DataTextAnimation : public NData {
    QV_SERIAL_CLASS(DataTextAnimation)
    DataTextAnimation();
    explicit DataTextAnimation(Logic::NodeBase* node);

    // How many entries were ever added; numbers the names of new ones (saved, only grows).
    int32_t AddedDynamic = 0;

    void OnFixRef(Logic::NodeBase* node) override;
    void OnNewDynamicList() override;
    void OnDeleteDynamicList(PList& list) override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;

    // The per-frame work on `textInfo` (the layout of `text`): `pipes` gets one record per running entry.
    void UpdateAnimations(const Engine::TextMesh& text, Engine::TextInfo& textInfo, std::vector<Text::TextPipe>& pipes);
    // A four-corner gradient (top-left, top-right, bottom-left, bottom-right) in vertex order
    // bottom-left, top-left, top-right, bottom-right.
    static std::array<glm::vec4, 4> GetGradientColors(const std::array<glm::vec4, 4>& vg);

    // The play order of n groups for a direction, and the progress at each position, for the
    // evolution e (minus the entry's delay), spacing s and the prop's seed.
    static void GroupOrder(int direction, int n, float e, float s, float seed, std::vector<int>& order,
                           std::vector<float>& progress);

    // The settings of one entry that its per-character step needs.
    struct StepSettings {
        bool first = false, typewriter = false;
        std::array<glm::vec4, 4> cols{}, randomColors{};
        int type = 4, axis = 0, pivot = 0;
        float start = 0, end = 0, randomize = 0, seed = 0;
        int interp = 0, ease = 1;
        float strength = 1;
        int wiggleType = 0;
        float frequency = 0, phase = 0, amplitude = 0;
        bool loop = true;
        glm::vec4 startColor{0.0f}, endColor{1.0f};
        float duration = 0, speed = 1;
    };
    // One group's step: its characters `idxs`, its index and its progress t (not clamped).
    static void UpdateCharacters(const StepSettings& s, Engine::TextInfo& textInfo, const std::vector<int>& idxs,
                                 int groupId, float t, Text::TextPipe& pipe);
    // h e^(1 - h) with h = x k: 0 at 0, peak 1 at x = 1 / k.
    static float expImpulse(float x, float k);
    // The 4 x 4 shear: row 0 column 1 tan(360 deg amount.x), row 1 column 0 tan(360 deg amount.y).
    static glm::mat4 GetSkewMat(glm::vec2 amount);
    static glm::vec3 RotateAroundX(glm::vec3 vec, glm::vec3 center, float rot);
    static glm::vec3 RotateAroundY(glm::vec3 vec, glm::vec3 center, float rot);
    static glm::vec3 RotateAroundZ(glm::vec3 vec, glm::vec3 center, float rot);

private:
    void UpdateAnimation(bool first, const PList& anim, const std::array<glm::vec4, 4>& cols, int direction,
                         bool typewriter, float evolution, float spacing, Engine::TextInfo& textInfo,
                         Text::TextPipe& pipe, float time) const;
    Logic::NodeViewText2* node_ = nullptr; // not saved, never read here
};

} // namespace Quorvel::Data
