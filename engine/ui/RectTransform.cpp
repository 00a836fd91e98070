/*
 * Turns anchors, pivot, anchored position and size delta into rectangles, matrices and screen
 * points, worked out from the parent chain at each call instead of being cached. Rect gives the
 * size and LocalPosition the pivot's place; LocalMatrix joins that place with the scene object's
 * rotation and scale, and LocalToWorld multiplies the matrices up to the scene root for the corner
 * and hit tests. Code that writes the fields directly must call MarkChanged itself, as the offset
 * and edge setters do.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace Engine::UI {

// The call names no rectangle, so the dirty mark is not tied to this one object.
void RectTransform::MarkChanged() { Canvas::MarkDirty(); }

namespace {
// Setting a value it already has is no change: layout is not redone for it.
void assign(RectTransform& r, glm::vec2& field, glm::vec2 v) {
    if (field == v) return;
    field = v;
    r.MarkChanged();
}
} // namespace

void RectTransform::SetAnchorMin(glm::vec2 v) { assign(*this, anchorMin_, v); }
void RectTransform::SetAnchorMax(glm::vec2 v) { assign(*this, anchorMax_, v); }
void RectTransform::SetAnchors(glm::vec2 mn, glm::vec2 mx) {
    assign(*this, anchorMin_, mn);
    assign(*this, anchorMax_, mx);
}
// The anchored position is kept, so the rectangle itself shifts: with both anchors at one point
// and a width of 100, going from pivot 0.5 to 0 moves it 50 to the right.
void RectTransform::SetPivot(glm::vec2 v) { assign(*this, pivot_, v); }
void RectTransform::SetAnchoredPosition(glm::vec2 v) { assign(*this, anchoredPosition_, v); }
void RectTransform::SetSizeDelta(glm::vec2 v) { assign(*this, sizeDelta_, v); }

// Moves the lower-left corner and leaves the upper-right where it is. Size 100, pivot 0.5 and
// position 0 span -50 to 50; setting -30 gives d = 20, size 80 and position 10, which span -30 to
// 50.
void RectTransform::SetOffsetMin(glm::vec2 v) {
    const glm::vec2 d = v - OffsetMin();
    sizeDelta_ -= d;
    anchoredPosition_ += d * (glm::vec2(1.0f) - pivot_);
    MarkChanged();
}

// The mirror case: the size grows by d and the position by d * pivot, so OffsetMin comes out
// unchanged.
void RectTransform::SetOffsetMax(glm::vec2 v) {
    const glm::vec2 d = v - OffsetMax();
    sizeDelta_ += d;
    anchoredPosition_ += d * pivot_;
    MarkChanged();
}

// The maximum offset is added to the parent's upper-right corner, so a margin of 10 there is
// passed as -10. The anchors are written directly because the offset setters below mark the
// change.
void RectTransform::StretchToParent(glm::vec2 offsetMin, glm::vec2 offsetMax) {
    anchorMin_ = glm::vec2(0.0f);
    anchorMax_ = glm::vec2(1.0f);
    SetOffsetMin(offsetMin);
    SetOffsetMax(offsetMax);
}

namespace {
// Without a parent rectangle the span is zero, so the size delta alone is the size.
glm::vec2 parentSize(const RectTransform& r) {
    RectTransform* p = r.ParentRect();
    return p ? p->Size() : glm::vec2(0.0f);
}
} // namespace

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    const int a = static_cast<int>(axis);
    glm::vec2 sd = sizeDelta_;
    // In a parent 400 wide with anchors 0 to 0.5, a size of 250 gives 250 - 200 = 50. The result
    // holds for the parent's present size only; a later resize changes this rectangle too.
    sd[a] = size - parentSize(*this)[a] * (anchorMax_[a] - anchorMin_[a]);
    SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
    const int a = (edge == RectEdge::Top || edge == RectEdge::Bottom) ? 1 : 0;
    const bool end = edge == RectEdge::Top || edge == RectEdge::Right;
    const float anchor = end ? 1.0f : 0.0f;
    anchorMin_[a] = anchor;
    anchorMax_[a] = anchor;
    sizeDelta_[a] = size;
    // The position is that of the pivot, not of the edge. For Top with inset 10, size 30 and pivot
    // 0.5 it is -10 - 15 = -25, which puts the upper edge 10 below the parent's.
    anchoredPosition_[a] = end ? -inset - size * (1.0f - pivot_[a]) : inset + size * pivot_[a];
    MarkChanged();
}

UiRect RectTransform::Rect() const {
    // The parent's size is found the same way, so this recurses upwards until a root or an object
    // without a parent rectangle. A root ignores its anchors.
    const glm::vec2 size = root_ ? sizeDelta_ : parentSize(*this) * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::LocalPosition() const {
    if (root_) return rootPosition_;
    RectTransform* p = ParentRect();
    if (!p) return anchoredPosition_;
    const UiRect pr = p->Rect();
    // The reference point lies between the two anchors at the pivot's fraction. A parent spanning
    // -100 to 100 with anchors 0.25 and 0.75 gives -50 and 50; pivot 0 then starts from -50 and
    // pivot 1 from 50.
    const glm::vec2 amin = pr.Min() + anchorMin_ * pr.Size(), amax = pr.Min() + anchorMax_ * pr.Size();
    return amin + (amax - amin) * pivot_ + anchoredPosition_;
}

// The angle is recovered from the quaternion, so it comes back wrapped: 270 set reads as -90.
float RectTransform::LocalZRotation() const {
    const glm::vec3 e = glm::eulerAngles(Owner()->LocalRotation());
    return glm::degrees(e.z);
}

void RectTransform::SetLocalZRotation(float degrees) {
    Owner()->SetLocalRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)));
    MarkChanged();
}

glm::vec2 RectTransform::LocalScale() const { return glm::vec2(Owner()->LocalScale()); }

void RectTransform::SetLocalScale(glm::vec2 s) {
    Owner()->SetLocalScale(glm::vec3(s, Owner()->LocalScale().z));
    MarkChanged();
}

glm::mat4 RectTransform::LocalMatrix() const {
    const SceneObject* o = Owner();
    const glm::vec2 p = LocalPosition();
    // Only z is taken from the scene object's position; x and y come from the layout.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(p, o->LocalPosition().z));
    m = m * glm::mat4_cast(o->LocalRotation());
    return glm::scale(m, o->LocalScale());
}

glm::mat4 RectTransform::LocalToWorld() const {
    glm::mat4 m = LocalMatrix();
    for (const SceneObject* o = Owner()->Parent(); o; o = o->Parent()) {
        // Ancestors without a rect transform still count, with their plain scene matrix.
        if (auto* r = o->GetComponent<RectTransform>()) m = r->LocalMatrix() * m;
        else m = o->LocalMatrix() * m;
    }
    return m;
}

// Multiplies the x and y scales up the chain without regard to rotation.
glm::vec2 RectTransform::LossyScale() const {
    glm::vec2 s(1.0f);
    for (const SceneObject* o = Owner(); o; o = o->Parent()) s *= glm::vec2(o->LocalScale());
    return s;
}

std::array<glm::vec3, 4> RectTransform::WorldCorners() const {
    const UiRect r = Rect();
    const glm::mat4 m = LocalToWorld();
    auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height), at(r.x + r.width, r.y)};
}

UiRect RectTransform::WorldRect() const {
    const auto c = WorldCorners();
    // Both bounds start from a real corner. A square of side 100 turned by 45 degrees gives bounds
    // about 141 wide.
    glm::vec2 mn(c[0]), mx(c[0]);
    for (const auto& p : c) {
        mn = glm::min(mn, glm::vec2(p));
        mx = glm::max(mx, glm::vec2(p));
    }
    return UiRect::MinMax(mn, mx);
}

bool RectTransform::ScreenToLocal(glm::vec2 screen, glm::vec2& local) const {
    const glm::mat4 m = LocalToWorld();
    // The rect's plane is z = 0 in its own space; screen-space canvases keep it facing the screen,
    // so the 2D part of the matrix maps the plane.
    const glm::mat2 a{glm::vec2(m[0]), glm::vec2(m[1])};
    const float det = glm::determinant(a);
    // A zero scale on either axis flattens the matrix and ends here, leaving `local` untouched.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return false;
    local = glm::inverse(a) * (screen - glm::vec2(m[3]));
    return true;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screen) const {
    glm::vec2 local;
    return ScreenToLocal(screen, local) && Rect().Contains(local);
}

glm::vec2 RectTransform::LocalToScreen(glm::vec2 local) const {
    return glm::vec2(LocalToWorld() * glm::vec4(local, 0.0f, 1.0f));
}

// Looks at the direct parent only. With a plain object in between the result is null, and the
// anchors then have no span to act on.
RectTransform* RectTransform::ParentRect() const {
    SceneObject* p = Owner() ? Owner()->Parent() : nullptr;
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

void RectTransform::SetParent(RectTransform* parent, bool worldPositionStays) {
    SceneObject* o = Owner();
    // Must be read before the move, since LocalToWorld follows the current parents.
    const glm::mat4 before = LocalToWorld();
    o->SetParent(parent ? parent->Owner() : nullptr, false);
    if (worldPositionStays) {
        const glm::mat4 parentWorld = parent ? parent->LocalToWorld() : glm::mat4(1.0f);
        const glm::mat4 local = glm::inverse(parentWorld) * before;
        // The columns of the new local matrix carry the scale in their lengths, and the first
        // one's direction gives the angle.
        const glm::vec2 scale(glm::length(glm::vec3(local[0])), glm::length(glm::vec3(local[1])));
        const float angle = std::atan2(local[0][1], local[0][0]);
        o->SetLocalScale(glm::vec3(scale, o->LocalScale().z));
        o->SetLocalRotation(glm::angleAxis(angle, glm::vec3(0, 0, 1)));
        o->SetLocalPosition(glm::vec3(0.0f, 0.0f, local[3].z));
        // Everything LocalPosition adds besides the anchored position, measured under the new
        // parent. If the pivot must land at 30 and this is -50, the anchored position becomes 80.
        const glm::vec2 anchorRef = LocalPosition() - anchoredPosition_;
        anchoredPosition_ = glm::vec2(local[3]) - anchorRef;
    }
    MarkChanged();
}

int RectTransform::SiblingIndex() const { return Owner()->SiblingIndex(); }
void RectTransform::SetSiblingIndex(int index) {
    Owner()->SetSiblingIndex(index);
    MarkChanged();
}
void RectTransform::SetAsLastSibling() {
    Owner()->SetAsLastSibling();
    MarkChanged();
}
void RectTransform::SetAsFirstSibling() {
    Owner()->SetAsFirstSibling();
    MarkChanged();
}

void RectTransform::DriveAsRoot(glm::vec2 size, glm::vec2 screenPosition, float scale) {
    root_ = true;
    pivot_ = glm::vec2(0.5f);
    anchorMin_ = anchorMax_ = glm::vec2(0.5f);
    anchoredPosition_ = glm::vec2(0.0f);
    // A repeated call with the same values marks nothing, so the canvas can drive its root again
    // without causing a new layout.
    if (sizeDelta_ != size || rootPosition_ != screenPosition || Owner()->LocalScale() != glm::vec3(scale)) {
        sizeDelta_ = size;
        rootPosition_ = screenPosition;
        Owner()->SetLocalScale(glm::vec3(scale));
        MarkChanged();
    }
}

RectTransform* RectOf(SceneObject* object) {
    if (!object) return nullptr;
    if (auto* r = object->GetComponent<RectTransform>()) return r;
    // The lookup can change the object: one without a rect transform gains it here.
    return object->AddComponent<RectTransform>();
}

SceneObject* CreateUiObject(const std::string& name, SceneObject* parent) {
    SceneObject* o = SceneObject::Create(name, parent);
    o->AddComponent<RectTransform>();
    return o;
}

} // namespace Engine::UI
