#pragma once
// Time fractions of a parameter's layer as the curve panels draw them: the trimmed range of a
// trimmed layer spans the whole width, so a key at the trim start sits on the left edge.
namespace Quorvel::Logic {
class Node;
class NodeBase;
} // namespace Quorvel::Logic

namespace Quorvel::UI {

class CurveTime {
public:
    // The layer behind a parameter's node pointer (null for another node kind).
    static const Logic::Node* AsNode(const Logic::NodeBase* node);
    // A layer fraction to the drawn fraction, and back.
    static float ToView(const Logic::NodeBase* node, float p);
    static float FromView(const Logic::NodeBase* node, float q);
    // The drawn share of the duration (1, or the trimmed span over the duration).
    static float ViewSpan(const Logic::NodeBase* node);
};

} // namespace Quorvel::UI
