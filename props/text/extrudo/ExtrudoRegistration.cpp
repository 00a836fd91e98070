/*
 * Fills two registries: a copy function per glyph component type, and the scene template that puts
 * an Extrudo component on its root. A field added to one of these components needs a line here
 * too, or the copy function will leave it as it was in the target.
 */
#include "props/text/extrudo/ExtrudoRegistration.h"

#include "engine/scene/Templates.h"
#include "props/text/extrudo/ComponentCopy.h"
#include "props/text/extrudo/Extrudo.h"
#include "props/text/extrudo/GlyphMeshFilter.h"

namespace Halvane::Extrudo {

namespace {
// Covers the fields of the common base, which both collider copiers have to transfer themselves.
void CopyCollider(const GlyphCollider& from, GlyphCollider& to) {
    to.Surface = from.Surface;
    to.IsTrigger = from.IsTrigger;
}
} // namespace

void RegisterExtrudoComponents() {
    using Extensions::ComponentCopiers;
    ComponentCopiers::Register<GlyphMeshFilter>(
        [](const GlyphMeshFilter& from, GlyphMeshFilter& to) { to.SharedMesh = from.SharedMesh; });
    ComponentCopiers::Register<GlyphRenderer>([](const GlyphRenderer& from, GlyphRenderer& to) {
        // Copies the list but shares the materials, so editing one shows on source and copy alike.
        to.Materials = from.Materials;
        to.ShadowCastMode = from.ShadowCastMode;
        to.ReceiveShadows = from.ReceiveShadows;
        to.ProbeUsage = from.ProbeUsage;
    });
    ComponentCopiers::Register<GlyphRigidBody>([](const GlyphRigidBody& from, GlyphRigidBody& to) {
        to.UseGravity = from.UseGravity;
        to.Mass = from.Mass;
        to.Drag = from.Drag;
        to.AngularDrag = from.AngularDrag;
        to.IsKinematic = from.IsKinematic;
    });
    ComponentCopiers::Register<GlyphBoxCollider>(
        [](const GlyphBoxCollider& from, GlyphBoxCollider& to) { CopyCollider(from, to); });
    ComponentCopiers::Register<GlyphMeshCollider>([](const GlyphMeshCollider& from, GlyphMeshCollider& to) {
        CopyCollider(from, to);
        to.Convex = from.Convex;
        // Source and copy then point to the same mesh.
        to.SharedMesh = from.SharedMesh;
    });
    Engine::Templates::Register(kExtrudoTemplate, [](Engine::SceneObject& root) { root.AddComponent<Extrudo>(); });
}

} // namespace Halvane::Extrudo
