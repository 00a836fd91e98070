/*
 * Draws two sub-meshes of one mesh through an orthographic camera into an 8x8 target and checks
 * the pixels read back. Commands are recorded into a buffer and run at Execute, so each read-back
 * follows it. Mesh, material and target are reused for a second run with a moved object matrix.
 */
#include "GpuTestContext.h"

#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/Shader.h"
#include "engine/mesh/Mesh.h"
#include "engine/render3d/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

using namespace Engine;
using QvTest::ExpectPixelNear;
using QvTest::GpuTest;
using QvTest::PixelAt;

namespace {
const char* kVertexColor = R"(#pass 0
#state ztest LEqual
#state zwrite on
#vertex
out vec4 v_color;
void main() { v_color = qv_Color; gl_Position = qv_MatrixVP * qv_ObjectToWorld * vec4(qv_Vertex, 1.0); }
#fragment
in vec4 v_color;
uniform vec4 _Tint;
void main() { qv_FragColor = v_color * _Tint; }
)";
} // namespace

TEST_F(GpuTest, MeshSubMeshesDrawThroughTheCameraWithDepth) {
    // Two sub-meshes: the left half (red, near) and a full quad (green, far).
    auto mesh = Mesh::Create();
    // Seen from z = -5, the quads lie 5 and 6 units away, inside the 0.1 to 20 clip range.
    mesh->SetVertices({{-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}});
    mesh->SetColors({{1, 0, 0, 1},
                     {1, 0, 0, 1},
                     {1, 0, 0, 1},
                     {1, 0, 0, 1},
                     {0, 1, 0, 1},
                     {0, 1, 0, 1},
                     {0, 1, 0, 1},
                     {0, 1, 0, 1}});
    mesh->SetSubMeshCount(2);
    ASSERT_TRUE(mesh->SetIndices({0, 1, 2, 0, 2, 3}, 0));
    ASSERT_TRUE(mesh->SetIndices({4, 5, 6, 4, 6, 7}, 1));
    // Eight vertices allow indices 0 to 7. The refused call must leave sub-mesh 1 as it was,
    // because the green quad is drawn from it below.
    EXPECT_FALSE(mesh->SetIndices({0, 1, 99}, 1)); // past the vertex count
    EXPECT_EQ(mesh->GetBounds().min, glm::vec3(-1, -1, 0));
    EXPECT_EQ(mesh->GetBounds().max, glm::vec3(1, 1, 1));

    Camera cam;
    cam.orthographic = true;
    cam.orthographicSize = 1;
    cam.aspect = 1;
    cam.position = {0, 0, -5};
    cam.nearClip = 0.1f;
    cam.farClip = 20;
    auto rt = RenderTexture::Create(8, 8, 24);
    Material mat(Shader::FromSource("Test/vc", kVertexColor));
    mat.SetColor("_Tint", {1, 1, 1, 1});
    CommandBuffer cmd;
    cmd.SetRenderTarget(rt);
    cmd.ClearRenderTarget(true, true, {0, 0, 0, 0});
    cmd.SetViewProjectionMatrices(cam.WorldToCameraMatrix(), cam.ProjectionMatrix());
    cmd.DrawMesh(mesh, glm::mat4(1.0f), mat, 0); // near first
    cmd.DrawMesh(mesh, glm::mat4(1.0f), mat, 1); // far one fails the depth test where the near one is
    cmd.Execute();
    auto px = rt->ReadRGBA8();
    // Column 1 has its centre at 1.5 / 4 - 1 = -0.625 and column 6 at +0.625, one on each side of
    // the red quad's edge at x = 0.
    ExpectPixelNear(PixelAt(px, 8, 1, 4), {255, 0, 0, 255}, 0);
    ExpectPixelNear(PixelAt(px, 8, 6, 4), {0, 255, 0, 255}, 0);
    // Execute keeps the recorded commands, so they can still be dumped here. A draw given no pass
    // is listed as pass -1.
    EXPECT_NE(cmd.Dump().find("DrawMesh sub 1 mat Test/vc pass -1"), std::string::npos);

    // A translated object matrix moves the quad out of view.
    cmd.Clear();
    cmd.SetRenderTarget(rt);
    cmd.ClearRenderTarget(true, true, {0, 0, 0, 0});
    cmd.DrawMesh(mesh, glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)), mat, 1);
    cmd.Execute();
    ExpectPixelNear(PixelAt(rt->ReadRGBA8(), 8, 6, 4), {0, 0, 0, 0}, 0);
}
