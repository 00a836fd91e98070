/*
 * Converts time fractions between a layer's whole duration and its trimmed range. Each mapping
 * asks Trim first and falls back to the untrimmed answer when it returns false.
 */
#include "ui/curves/CurveTime.h"

#include "model/nodes/DataTimeLine.h"
#include "model/nodes/Node.h"

#include <cmath>

namespace Quorvel::UI {

namespace {
// Duration, start and end of a trimmed layer; false when the layer is not trimmed or degenerate.
bool Trim(const Logic::NodeBase* base, float& d, float& s, float& e) {
    const Logic::Node* n = CurveTime::AsNode(base);
    if (!n || !n->TimeLine || !n->TimeLine->Trimed) return false;
    d = n->GetTimeLineDuration();
    s = n->GetTimeLineStart();
    e = n->GetTimeLineEnd();
    // Keeps the callers' divisions by d and e - s away from zero.
    return d > 0.0f && std::fabs(e - s) > 1e-6f;
}
} // namespace

const Logic::Node* CurveTime::AsNode(const Logic::NodeBase* node) { return dynamic_cast<const Logic::Node*>(node); }

float CurveTime::ToView(const Logic::NodeBase* node, float p) {
    float d, s, e;
    // With duration 10 and a trim from 2 to 6, p = 0.4 gives (4 - 2) / 4 = 0.5, and FromView turns
    // 0.5 back into 0.4.
    return Trim(node, d, s, e) ? (p * d - s) / (e - s) : p;
}

float CurveTime::FromView(const Logic::NodeBase* node, float q) {
    float d, s, e;
    return Trim(node, d, s, e) ? (s + q * (e - s)) / d : q;
}

float CurveTime::ViewSpan(const Logic::NodeBase* node) {
    float d, s, e;
    return Trim(node, d, s, e) ? (e - s) / d : 1.0f;
}

} // namespace Quorvel::UI
