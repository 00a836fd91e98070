/*
 * Measures and arranges trees of UI rects in four walks: inputs then placement for the horizontal
 * axis, then the same for the vertical, so heights can depend on widths already set. An object's
 * sizes are combined from its ILayoutElement components, and controllers read them back through
 * LayoutUtility while placing. During a rebuild, g_parts shares one map of the components found on
 * each object. Between rebuilds, a stored version is compared with the Canvas one to tell whether
 * work is pending.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace Engine::UI {
namespace {

// A component that is not a Behaviour has no enabled switch to test, so it counts until destroyed;
// LayoutElement is one of these.
bool usable(Component* c) {
    auto* b = dynamic_cast<Behaviour*>(c);
    return !c->IsDestroyed() && (!b || b->Enabled());
}

// The layout parts of one object, found with one pass over its components.
struct LayoutParts {
    std::vector<ILayoutElement*> elements;
    std::vector<ILayoutController*> fitters, groups; // self-sizing controllers first
    bool ignore = false;
};

LayoutParts findParts(const SceneObject* o) {
    LayoutParts p;
    for (Component* c : o->Components()) {
        if (!usable(c)) continue;
        if (auto* e = dynamic_cast<ILayoutElement*>(c)) p.elements.push_back(e);
        // The cast puts layout groups in one list and every other controller in the other;
        // setLayout relies on that split for its order.
        if (auto* ctl = dynamic_cast<ILayoutController*>(c))
            (dynamic_cast<LayoutGroup*>(c) ? p.groups : p.fitters).push_back(ctl);
        if (auto* le = dynamic_cast<LayoutElement*>(c); le && le->ignoreLayout) p.ignore = true;
    }
    return p;
}

// While a rebuild runs, each object's parts are found once (components do not change meanwhile).
std::unordered_map<const SceneObject*, LayoutParts>* g_parts = nullptr;

// Outside a rebuild the result sits in one scratch object per thread, so the reference holds only
// until the next call. During a rebuild it points into the map, whose entries stay put when more
// are inserted, so setLayout can keep it while it recurses.
const LayoutParts& partsOf(const SceneObject* o) {
    static thread_local LayoutParts scratch;
    if (!g_parts) return scratch = findParts(o);
    auto it = g_parts->find(o);
    if (it == g_parts->end()) it = g_parts->emplace(o, findParts(o)).first;
    return it->second;
}

// The value of the highest-priority element that sets it (>= 0); ties take the largest.
float property(RectTransform* rect, float (ILayoutElement::*get)() const, float fallback) {
    if (!rect) return fallback;
    float best = fallback;
    int bestPriority = -1000000;
    for (ILayoutElement* e : partsOf(rect->Owner()).elements) {
        const float v = (e->*get)();
        // Negative means not set, and the negated test drops NaN too. A priority 0 label at 80
        // with a priority 1 override at 50 gives 50; two priority 0 values of 80 and 120 give 120.
        if (!(v >= 0)) continue;
        const int pr = e->LayoutPriority();
        if (pr > bestPriority) {
            best = v;
            bestPriority = pr;
        } else if (pr == bestPriority && v > best) {
            best = v;
        }
    }
    return best;
}

// The Canvas dirty version on which the last pending pass ended.
unsigned& laidOutVersion() {
    static unsigned v = 0;
    return v;
}

// Children go first because a group adds up their sizes in its own input call. An inactive object
// cuts off its whole subtree.
void calcInputs(SceneObject* o, int axis) {
    if (!o->ActiveSelf()) return;
    for (SceneObject* child : o->Children()) calcInputs(child, axis);
    for (ILayoutElement* e : partsOf(o).elements) {
        if (axis == 0) e->CalculateLayoutInputHorizontal();
        else e->CalculateLayoutInputVertical();
    }
}

// Runs parent first, the reverse of calcInputs, so a child's controllers see the size its parent
// has just given it. Fitters go before groups so that a group divides the fitted size.
void setLayout(SceneObject* o, int axis) {
    if (!o->ActiveSelf()) return;
    const LayoutParts& parts = partsOf(o);
    for (const auto* list : {&parts.fitters, &parts.groups})
        for (ILayoutController* c : *list) {
            if (axis == 0) c->SetLayoutHorizontal();
            else c->SetLayoutVertical();
        }
    for (SceneObject* child : o->Children()) setLayout(child, axis);
}

} // namespace

float LayoutUtility::GetMinSize(RectTransform* rect, RectAxis axis) {
    return property(rect, axis == RectAxis::Horizontal ? &ILayoutElement::MinWidth : &ILayoutElement::MinHeight, 0);
}

float LayoutUtility::GetPreferredSize(RectTransform* rect, RectAxis axis) {
    const float pref = property(rect,
                                axis == RectAxis::Horizontal ? &ILayoutElement::PreferredWidth
                                                             : &ILayoutElement::PreferredHeight,
                                0);
    return std::max(GetMinSize(rect, axis), pref);
}

float LayoutUtility::GetFlexibleSize(RectTransform* rect, RectAxis axis) {
    return property(rect,
                    axis == RectAxis::Horizontal ? &ILayoutElement::FlexibleWidth : &ILayoutElement::FlexibleHeight, 0);
}

bool LayoutUtility::IgnoresLayout(RectTransform* rect) { return partsOf(rect->Owner()).ignore; }

void LayoutUtility::CalculateInputs(RectTransform* rect, RectAxis axis) {
    for (ILayoutElement* e : partsOf(rect->Owner()).elements) {
        if (axis == RectAxis::Horizontal) e->CalculateLayoutInputHorizontal();
        else e->CalculateLayoutInputVertical();
    }
}

void LayoutRebuilder::Rebuild(RectTransform* root) {
    if (!root || !root->Owner()->ActiveInHierarchy()) return;
    std::unordered_map<const SceneObject*, LayoutParts> parts;
    // A Rebuild started inside another shares the outer map. Only the outermost call resets the
    // pointer, which would otherwise dangle once its local map is gone.
    const bool outer = g_parts == nullptr;
    if (outer) g_parts = &parts;
    SceneObject* o = root->Owner();
    calcInputs(o, 0);
    setLayout(o, 0);
    calcInputs(o, 1);
    setLayout(o, 1);
    if (outer) g_parts = nullptr;
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (!rect) return;
    // Up to the top-most rect that a layout group or fitter above drives, so sizes propagate.
    RectTransform* root = rect;
    // The climb ends at the first ancestor without a usable controller or a RectTransform, so a
    // controller above such a gap is not reached.
    for (SceneObject* p = rect->Owner()->Parent(); p; p = p->Parent()) {
        const LayoutParts& parts = partsOf(p);
        if ((parts.fitters.empty() && parts.groups.empty()) || !p->GetComponent<RectTransform>()) break;
        root = p->GetComponent<RectTransform>();
    }
    Rebuild(root);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform*) { Canvas::MarkDirty(); }

void LayoutRebuilder::RebuildPending() {
    if (laidOutVersion() == Canvas::DirtyVersion()) return;
    for (Canvas* c : Canvas::DrawOrder())
        if (c->IsRootCanvas()) Rebuild(c->Rect());
    // Layout settles in one pass: what it changed needs no second one.
    laidOutVersion() = Canvas::DirtyVersion();
}

} // namespace Engine::UI
