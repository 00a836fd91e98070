#pragma once
// The node side of the 3D camera service: a group's 3D pass over the 3D layers it collects, with
// the scene settings of a Data3DSettings prop (the root's when none is given).
#include <initializer_list>

namespace Quorvel::Data {
class Data3DSettings;
class NData;
} // namespace Quorvel::Data

namespace Quorvel::Logic {

class Node;

class Node3DPass {
public:
    // Collects group.Get3DChildern(wtime); nothing when the list is empty and the settings have no
    // enabled sky; else each layer in range and not hidden in the hierarchy is drawn ("_cur_time" =
    // its world time, Draw3D) and the result blended into the group's picture. Brackets unless isSub.
    static void RenderGroup(float wtime, Node& group, Data::Data3DSettings* settings, bool isSub);
    // The 3D editing gizmos of the canvas tools (editor only).
    static void RenderGizmos(Node& group, Data::Data3DSettings* settings);
    // The layer's first prop of the stored class `kind` (a class derived from it counts unless
    // `exact`), or null.
    static Data::NData* PropOfKind(const Node& layer, const char* kind, bool exact = false);
    // The first prop of the first of `kinds` the layer holds drawn into the 3D pass `mode`; false
    // when it holds none of them.
    struct Kind {
        const char* name;
        bool exact;
    };
    static bool RenderFirstProp(const Node& layer, std::initializer_list<Kind> kinds, int mode);
};

} // namespace Quorvel::Logic
