#pragma once
// The expression host: registers the host functions that expressions call (once per process,
// in one table shared by every interpreter), fills the globals of each run with facts about
// the parameter and its layer, and converts between layer-local and trimmed time.
#include "engine/script/Value.h"

#include <cstdint>
#include <string>

namespace MiniScript {
class Interpreter;
}
namespace Quorvel::Logic {
class NodeBase;
}

namespace Quorvel::Data {

class AnimParam;

class QVIntrinsics {
public:
    // Registers the 31 host functions in their fixed order; later calls do nothing.
    static void Register();
    // Registers the functions and points the parameter services back at ExpressionRuntime
    // (their default), for hosts and tests that replaced it.
    static void Install();

    // The globals that cost evaluations to build. A script that can name none of them (neither
    // directly nor through globals, locals or outer) gets them skipped; it cannot tell.
    enum Costly : unsigned { kSpeed = 1, kVelocity = 2, kThisLayer = 4, kAllCostly = 7 };
    static unsigned CostlyGlobalsUsedBy(const std::string& source);

    // Sets "value", "speed", "velocity", "numKeys", "index", "numLayers", "thisLayer",
    // "frameDuration" and "name" for a run of `ap`'s expression at its ExpressionTime; of the
    // costly ones only those in `costly`.
    static void UpdateGlobalValue(MiniScript::Interpreter& interpreter, AnimParam& ap, unsigned costly = kAllCostly);

    static float ToTrimedTime(const Logic::NodeBase* node, float localTime);
    static float ToLocalTime(const Logic::NodeBase* node, float trimedTime);

    // The map of a layer (name, index, startTime, is3D, position, scale, pivot, rotation,
    // opacity); an empty map for a missing layer or one without a parent.
    static MiniScript::Value CreateLayer(const Logic::NodeBase* node);
    // The layer map of "thisLayer": with "parent" holding the parent's map, and so on up to the
    // layer below the root, whose "parent" is none.
    static MiniScript::Value ThisLayer(const Logic::NodeBase* node);
    // A layer's index in its parent's child list and that list's length (0, 0 without parent).
    struct Place {
        int index = 0;
        int count = 0;
    };
    static Place PlaceOf(const Logic::NodeBase* node);
    // The parameter at local `time` without influences: a list for vectors and colours, the
    // text of a text parameter, else one number.
    static MiniScript::Value GetValue(AnimParam& ap, float time);
    // The rate of change over one frame after trimmed `time`: a number, or a list for vectors;
    // with `speed` a vector gives its length.
    static MiniScript::Value GetVelocity(AnimParam& ap, float time, bool speed);
    static int GetNumKeys(const AnimParam& ap);
    // The map (without "parent") of the layer at `index` of the parameter's parent list, or
    // at the parameter's own position plus `index` (limited to the list) when `relative`;
    // null when there is no such layer.
    static MiniScript::Value SiblingLayer(AnimParam& ap, int index, bool relative);

    // Written by seedRandom, read by random; process-wide and never reset.
    static int32_t randomSeedOffset_;
    static bool randomTimeLess_;
};

} // namespace Quorvel::Data
