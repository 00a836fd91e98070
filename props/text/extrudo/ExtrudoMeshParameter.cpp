/*
 * Setters that feed the geometry record's events and flags. Most go through SetAndNotify, which
 * drops an unchanged value, and set the flag after it returns, so handlers run before the flag is
 * raised. Resolution and font name request a rebuild, where the others mark the record modified.
 */
#include "props/text/extrudo/ExtrudoMeshParameter.h"

#include <algorithm>

namespace Halvane::Extrudo {

// Depth, bevel, bevel style and profile and face UVs raise before they store; resolution, back
// face, tangents and font name store first.

void ExtrudoMeshParameter::SetDepth(float v) {
    // Clamping precedes the comparison, so -3 on a depth of 0 changes nothing and raises nothing.
    if (SetAndNotify(*this, depth_, std::max(v, 0.0f), DepthChanged, Notify::RaiseThenStore)) MarkModified();
}

void ExtrudoMeshParameter::SetBevel(float v) {
    if (SetAndNotify(*this, bevel_, std::max(v, 0.0f), BevelChanged, Notify::RaiseThenStore)) MarkModified();
}

void ExtrudoMeshParameter::SetBevelStyle(Extrudo::BevelStyle v) {
    if (SetAndNotify(*this, bevelStyle_, v, BevelStyleChanged, Notify::RaiseThenStore)) MarkModified();
}

void ExtrudoMeshParameter::SetBevelProfile(CurvePtr v) {
    // Compares pointers, not keys: an equal curve in a new object counts as a change, while
    // editing the held curve in place goes unnoticed here.
    if (SetAndNotify(*this, bevelProfile_, std::move(v), BevelProfileChanged, Notify::RaiseThenStore)) MarkModified();
}

void ExtrudoMeshParameter::SetUseFaceUVs(bool v) {
    if (SetAndNotify(*this, useFaceUVs_, v, UseFaceUVsChanged, Notify::RaiseThenStore)) MarkModified();
}

void ExtrudoMeshParameter::SetResolution(float v) {
    if (SetAndNotify(*this, resolution_, v, ResolutionChanged, Notify::StoreThenRaise)) RequestRebuild();
}

void ExtrudoMeshParameter::SetHasBackface(bool v) {
    if (SetAndNotify(*this, hasBackface_, v, HasBackfaceChanged, Notify::StoreThenRaise)) MarkModified();
}

void ExtrudoMeshParameter::SetGenerateTangents(bool v) {
    if (SetAndNotify(*this, generateTangents_, v, GenerateTangentsChanged, Notify::StoreThenRaise)) MarkModified();
}

// The same name again still asks for a rebuild.
void ExtrudoMeshParameter::SetFontName(const std::string& v) {
    // The result is ignored on purpose of the rebuild below; the event still stays silent for an
    // unchanged name.
    SetAndNotify(*this, fontName_, v, FontNameChanged, Notify::StoreThenRaise);
    RequestRebuild();
}

void ExtrudoMeshParameter::SetText(const std::u16string& v) {
    // Text has no change event, so the modified flag is the one signal of a new text.
    if (v == text_) return;
    MarkModified();
    text_ = v;
}

} // namespace Halvane::Extrudo
