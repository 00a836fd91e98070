/*
 * Drives the glyph objects from the component's settings. Each frame CheckUpdate reads the change
 * flags and starts a full rebuild or a lighter modify on the builder, whose result comes back
 * through onBuilt. A successful build refreshes physics and the template's components on the
 * children before listeners and handlers are told, so they see finished glyphs. A failed full
 * build leads to a limited number of further tries.
 */
#include "props/text/extrudo/Extrudo.h"

#include "engine/scene/SceneObject.h"
#include "props/text/extrudo/ComponentCopy.h"
#include "props/text/extrudo/ExtrudoBuilder.h"
#include "props/text/extrudo/GlyphMeshFilter.h"

#include <algorithm>

namespace Halvane::Extrudo {

namespace {
// The kinds a glyph object keeps when the template's components are applied (derived kinds too).
bool IsKeptKind(const Engine::Component* c) {
    return dynamic_cast<const GlyphRenderer*>(c) || dynamic_cast<const GlyphMeshFilter*>(c) ||
           dynamic_cast<const GlyphRigidBody*>(c) || dynamic_cast<const GlyphCollider*>(c);
}

void RemoveColliders(Engine::SceneObject& o) {
    for (GlyphCollider* c : o.GetComponents<GlyphCollider>()) Engine::Component::Destroy(c);
}
} // namespace

Extrudo::Extrudo() = default;
Extrudo::~Extrudo() = default;

// Creates the builder on first need. Without an owner there is nothing to build under, so builder_
// stays null and callers must check it.
void Extrudo::ensureBuilder() {
    if (builder_ || !Owner()) return;
    builder_ = std::make_shared<ExtrudoBuilder>(Owner(), MeshParameter, RenderParameter, LayoutParameter);
    // The callback holds a handle rather than `this`, and does nothing if the handle no longer
    // yields an Extrudo when the event fires.
    Engine::Handle<Engine::Component> self(this);
    builder_->FontLoadingFailed.Add([self](ExtrudoBuilder&, const GenericEventArgs<std::string>& e) {
        if (auto* me = dynamic_cast<Extrudo*>(self.Get())) me->FontLoadingFailed.Invoke(*me, e.Value());
    });
}

void Extrudo::Start() {
    ensureBuilder();
    Rebuild();
}

void Extrudo::Update() { CheckUpdate(); }

// Changes only the setting and leaves building to CheckUpdate. Setting the same text again does
// nothing.
void Extrudo::SetText(const std::u16string& text) {
    if (MeshParameter && text != MeshParameter->Text()) MeshParameter->SetText(text);
}

void Extrudo::Rebuild() {
    ensureBuilder();
    if (!builder_) return;
    Engine::Handle<Engine::Component> self(this);
    builder_->Rebuild([self](bool ok) {
        if (auto* me = dynamic_cast<Extrudo*>(self.Get())) me->onBuilt(true, ok);
    });
}

void Extrudo::Modify() {
    ensureBuilder();
    if (!builder_) return;
    Engine::Handle<Engine::Component> self(this);
    builder_->Modify([self](bool ok) {
        if (auto* me = dynamic_cast<Extrudo*>(self.Get())) me->onBuilt(false, ok);
    });
}

void Extrudo::onBuilt(bool full, bool ok) {
    if (ok) {
        failedFallbacks_ = 0;
        UpdatePhysics();
        UpdateAdditionalComponents();
        // Listeners may register or unregister while being called, so the loop runs over a copy;
        // the handlers below are copied for the same reason.
        const auto listeners = listeners_;
        for (const auto& l : listeners)
            if (auto* target = dynamic_cast<IExtrudoListener*>(l.Get())) target->ExtrudoChanged();
        const auto handlers = TextRenderingFinished;
        for (const auto& h : handlers)
            if (h) h(*this);
        return;
    }
    // A failed full build has just chosen the default font: build with it at once, a bounded
    // number of times when that font fails too. A failed modify waits for the next frame.
    if (!full) return;
    // With a limit of 2, the first and second failures check again at once and the third gives up.
    // Only a successful build resets the count.
    if (++failedFallbacks_ <= kMaxDefaultFontRetries) {
        CheckUpdate();
        return;
    }
    // The default font fails too: wait for the settings to change rather than retry each frame.
    if (MeshParameter) MeshParameter->CheckClearRebuild();
    // Both rebuild flags must be cleared, since either one alone would start another build on the
    // next frame.
    if (LayoutParameter) LayoutParameter->CheckClearRebuild();
}

void Extrudo::CheckUpdate() {
    if (!MeshParameter || !LayoutParameter || !RenderParameter) return;
    // Both flags are read into locals before the test. Calling them inside the || would skip the
    // second when the first is set, leaving it raised for another rebuild.
    const bool meshRebuild = MeshParameter->CheckClearRebuild();
    const bool layoutRebuild = LayoutParameter->CheckClearRebuild();
    if (meshRebuild || layoutRebuild) {
        Rebuild();
        return;
    }
    // Reached only when no rebuild is due. All three flags are again cleared together, so several
    // changes lead to one Modify.
    const bool mesh = MeshParameter->CheckClearModified();
    const bool layout = LayoutParameter->CheckClearModified();
    const bool render = RenderParameter->CheckClearModified();
    if (mesh || layout || render) Modify();
}

// Brings each child's body and collider in line with the settings. An existing body is kept and
// updated, while colliders are removed and made anew on each call.
void Extrudo::UpdatePhysics() {
    if (!Owner() || IsDestroyed() || !PhysicsParameter) return;
    const auto& p = *PhysicsParameter;
    for (Engine::SceneObject* child : Owner()->Children()) {
        if (!child || child->IsDestroyPending()) continue;
        auto* body = child->GetComponent<GlyphRigidBody>();
        if (!p.CreateRigidBody()) {
            if (body) Engine::Component::Destroy(body);
        } else {
            if (!body) body = child->AddComponent<GlyphRigidBody>();
            body->UseGravity = p.RigidbodyUseGravity();
            body->Mass = p.RigidbodyMass();
            body->Drag = p.RigidbodyDrag();
            body->AngularDrag = p.RigidbodyAngularDrag();
            body->IsKinematic = p.RigidbodyIsKinematic();
        }
        // Runs for every collider type, so switching type leaves no old collider behind and a type
        // other than box or mesh ends with none.
        RemoveColliders(*child);
        if (p.Collider() == ExtrudoPhysicsParameter::ColliderType::Box) {
            auto* box = child->AddComponent<GlyphBoxCollider>();
            box->Surface = p.ColliderMaterial();
            box->IsTrigger = p.ColliderIsTrigger();
        } else if (p.Collider() == ExtrudoPhysicsParameter::ColliderType::Mesh) {
            auto* mesh = child->AddComponent<GlyphMeshCollider>();
            mesh->Surface = p.ColliderMaterial();
            mesh->Convex = p.ColliderIsConvex();
            // Collides with the same mesh the glyph shows, so this has to run after the build has
            // filled the filter.
            if (auto* f = child->GetComponent<GlyphMeshFilter>()) mesh->SharedMesh = f->SharedMesh;
            // Only a convex mesh can report overlaps.
            mesh->IsTrigger = mesh->Convex && p.ColliderIsTrigger();
        }
    }
}

// Replaces the children's extra components with copies of the template's. Without a template the
// children are left as they are.
void Extrudo::UpdateAdditionalComponents() {
    Engine::SceneObject* templ = AdditionalComponents ? AdditionalComponents->AdditionalComponentsObject() : nullptr;
    if (!templ || !Owner()) return;
    for (Engine::SceneObject* child : Owner()->Children()) {
        if (!child || child->IsDestroyPending()) continue;
        // Clearing first keeps repeated builds from piling up copies. It also removes components
        // added to a glyph by other code, unless they are of a kept kind.
        for (Engine::Component* c : child->Components())
            if (!IsKeptKind(c)) Engine::Component::Destroy(c);
        // Skipping kept kinds leaves a glyph's body and colliders to UpdatePhysics. Kinds with no
        // registered copy are passed over.
        for (Engine::Component* c : templ->Components())
            if (!IsKeptKind(c)) Extensions::AddComponentClone(*child, c);
    }
}

// Accepts any component, but onBuilt calls only those that implement IExtrudoListener. Registering
// twice means two calls per build.
void Extrudo::RegisterListener(Engine::Component* listener) { listeners_.emplace_back(listener); }

// Removes one entry at most, so a listener registered twice must be removed twice.
void Extrudo::UnRegisterListener(Engine::Component* listener) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const auto& h) { return h.Get() == listener; });
    if (it != listeners_.end()) listeners_.erase(it);
}

Engine::Bounds Extrudo::GetBounds() const {
    // Starting here means the result takes in the origin: glyphs spanning x from 5 to 9 give 0 to
    // 9.
    Engine::Bounds b; // the empty box at the origin
    if (!Owner() || IsDestroyed()) return b;
    for (GlyphRenderer* r : Owner()->GetComponentsInChildren<GlyphRenderer>(true)) {
        auto* f = r->Owner() ? r->Owner()->GetComponent<GlyphMeshFilter>() : nullptr;
        if (!f || !f->SharedMesh) continue;
        const Engine::Bounds& local = f->SharedMesh->GetBounds();
        const glm::mat4 m = r->Owner()->LocalToWorldMatrix();
        // A rotated box can have its extremes at any corner, so all eight are transformed. The
        // bits of k pick the sides: k = 5 takes max x, min y and max z.
        for (int k = 0; k < 8; ++k) {
            const glm::vec3 corner((k & 1) ? local.max.x : local.min.x, (k & 2) ? local.max.y : local.min.y,
                                   (k & 4) ? local.max.z : local.min.z);
            const glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1.0f));
            b.min = glm::min(b.min, w);
            b.max = glm::max(b.max, w);
        }
    }
    return b;
}

} // namespace Halvane::Extrudo
