#pragma once
// The per-character animation prop of an extruded 3D text layer. Its user-added entries animate
// whole glyphs: each glyph is one group with its own staggered progress, and an entry composes a
// move, scale, rotation or shear onto the glyph's animation matrix or multiplies its colour.
#include "model/params/NData.h"
#include "props/text3d/TextInfo3D.h"

#include <glm/glm.hpp>

#include <array>
#include <utility>
#include <vector>

namespace Quorvel::Logic {
class NodeViewText2;
}
namespace Quorvel::Data {
class PList;
}

namespace Quorvel::Data {

class DataTextAnimation3D : public NData {
    QV_SERIAL_CLASS(DataTextAnimation3D)
    using TextInfo = TextInfo3D;

    DataTextAnimation3D();
    explicit DataTextAnimation3D(Logic::NodeBase* node);

    // How many entries were ever added (numbers new entries; saved).
    std::int32_t AddedDynamic = 0;

    void OnFixRef(Logic::NodeBase* node) override;
    void OnNewDynamicList() override;
    void OnDeleteDynamicList(PList& list) override;

    // Rewrites Mats and Colors of this frame's record.
    void UpdateAnimations(TextInfo& textInfo) const;

    // Play order: (group, progress) per position, for N groups, evolution E', spacing S, the
    // "_direction" choice and the prop's seed for the random order.
    static std::vector<std::pair<int, float>> PlayOrder(int n, float evolution, float spacing, int direction, int seed);
    // The anchor of `pivot` on `bounds`, moved by `curMat`.
    static glm::vec3 GetPivot(int pivot, const glm::mat4& curMat, const Halvane::Extrudo::GlyphBox& bounds);
    // Identity with tan(360 deg x amount.x) in row 0 column 1 and tan(360 deg x amount.y) in row 1 column 0.
    static glm::mat4 GetSkewMat(glm::vec2 amount);

    struct Settings {
        int type = 1, axis = 0, pivot = 0;
        float start = 0, end = 0, randomize = 0, seed = 0;
        int interp = 0, ease = 1, wiggleType = 0;
        float frequency = 0, phase = 0, amplitude = 0;
        bool loop = true;
        glm::vec4 startColor{0.0f}, endColor{1.0f};
        std::array<glm::vec4, 4> randomColors{glm::vec4(1.0f), glm::vec4(1.0f), glm::vec4(1.0f), glm::vec4(1.0f)};
    };
    // One glyph g at progress p with an entry's settings.
    static void UpdateCharacters(bool first, TextInfo& textInfo, int g, float p, bool typewriter, const Settings& s);

private:
    void UpdateAnimation(const PList& anim, int direction, bool typewriter, float evolution, float spacing,
                         TextInfo& textInfo) const;
    // The shared value of the four matrix kinds.
    static float MatrixValue(int g, const Settings& s, float t, float t2);
    static void UpdateGradient(TextInfo& info, int g, const Settings& s, float t, float t2);
    static void UpdateColor(TextInfo& info, int g, const Settings& s, float t2);

    Logic::NodeViewText2* node_ = nullptr; // not saved, not read
};

} // namespace Quorvel::Data
