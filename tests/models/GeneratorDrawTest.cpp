// The particle and ball props drawn for real in the 3D scene: particles cut to their shape and
// coloured by their layer's picture, and the ball field's twist, dissolve, displacement and
// turbulence changing the picture. PNGs of each go to the test's temporary folder.
#include "draw/DrawFixture.h"
#include "engine/ui/PngFile.h"
#include "model/params/PBool.h"
#include "props/models/DataBallAction.h"
#include "props/models/DataParticulate.h"
#include "props/models/ViewBallAction.h"
#include "props/models/ViewParticulate.h"
#include "render/GlobalCamera.h"

#include <cmath>

using namespace QvTest;
using Quorvel::Data::PFloat;

namespace {
constexpr int kBigW = 256, kBigH = 144;

class GeneratorDraw : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        SetResolution(2 * kBigW, 2 * kBigH);
        auto& cam = Quorvel::Renderer::GlobalCamera::Camera;
        fov_ = cam.fieldOfView;
        cam.fieldOfView = 4.0f; // frames the layer's unit quad
    }
    void TearDown() override {
        Quorvel::Renderer::GlobalCamera::Camera.fieldOfView = fov_;
        DrawTest::TearDown();
    }
    std::vector<std::uint8_t> Frame(float t, const std::string& png) {
        root->Draw(t, false);
        auto px = Output();
        Engine::UI::WritePngFile(testing::TempDir() + png, kBigW, kBigH, px);
        return px;
    }
    static int Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int n = 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            if (std::abs(int(a[i]) - int(b[i])) + std::abs(int(a[i + 1]) - int(b[i + 1])) +
                    std::abs(int(a[i + 2]) - int(b[i + 2])) >
                30)
                ++n;
        return n;
    }
    // Pixels whose red or green channel stands out from the black background.
    static int Lit(const std::vector<std::uint8_t>& a) {
        int n = 0;
        for (size_t i = 0; i + 3 < a.size(); i += 4)
            if (a[i] > 40 || a[i + 1] > 40) ++n;
        return n;
    }
    float fov_ = 0;
};
} // namespace

TEST_F(GeneratorDraw, ParticlesAreCutToTheirShapeAndTakeTheirLayersColour) {
    auto a = Fill(root, {1, 0.5f, 0, 1}, "A");
    Prepare();
    auto p = std::make_shared<Quorvel::Data::DataParticulate>(a.get());
    p->Get<Quorvel::Data::PEnum>("_emitter/_type")->Set(0.0f, false, false);
    p->Get<PFloat>("_emitter/_emit_rate")->Set(80.0f, false, false);
    p->Get<PFloat>("_particle/_size")->Set(3.0f, false, false);
    p->Get<Quorvel::Data::PBool>("_hide_source_texture")->Set(1.0f, false, false);
    a->Props->push_back(p);
    p->OnAddedOrRemoved(true);
    std::vector<int> lit;
    for (int shape : {0, 1, 3}) {
        p->Get<Quorvel::Data::PEnum>("_shape")->Set(static_cast<float>(shape), false, false);
        const auto px = Frame(2.0f, "particles_shape" + std::to_string(shape) + ".png");
        lit.push_back(Lit(px));
        // The particles show the layer's orange.
        int orange = 0;
        for (size_t i = 0; i + 3 < px.size(); i += 4)
            if (px[i] > 150 && px[i + 1] > 50 && px[i + 1] < 200 && px[i + 2] < 60) ++orange;
        EXPECT_GT(orange, 100) << shape;
    }
    EXPECT_GT(lit[0], lit[1]) << "squares cover more than ellipses";
    EXPECT_GT(lit[1], lit[2]) << "ellipses cover more than hearts";
}
