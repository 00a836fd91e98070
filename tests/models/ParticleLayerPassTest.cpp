// The particle layer's own picture in the 2D chain: box and path emitters read nothing of it, so
// its particle pass (a plain copy) is left out and the fill paints straight into the layer's
// target; the alpha and luminosity emitters keep the pass, which reads the picture into their mask.
#include "draw/DrawFixture.h"

#include "model/params/PEnum.h"
#include "props/models/DataParticulate.h"
#include "props/models/ViewParticulate.h"

#include <string>

namespace {

using Quorvel::Data::DataParticulate;

class ParticleLayerPass : public QvTest::DrawTest {};

TEST_F(ParticleLayerPass, OnlyTheEmittersThatReadTheLayerPictureKeepTheParticlePass) {
    const struct {
        const char* name;
        int type;
        bool keepsPass;
    } cases[] = {{"box", 0, false}, {"path", 1, false}, {"alpha", 2, true}, {"luminosity", 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = Fill(root, {1, 1, 1, 1}, c.name);
        auto p = std::make_shared<DataParticulate>(layer.get());
        p->Get<Quorvel::Data::PEnum>("_emitter/_type")->Set(static_cast<float>(c.type), false, false);
        layer->Props->push_back(p);
        p->OnAddedOrRemoved(true);
        Prepare();
        Quorvel::Renderer::RenderTrace::Start();
        root->Draw(1.0f, false);
        const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
        const std::string name = c.name;
        const bool direct = trace.find("Blit " + name + " -> " + name + " mat Quorvel/Effect/_SolidColor") !=
                            std::string::npos;
        EXPECT_EQ(direct, !c.keepsPass) << trace;
        if (!c.keepsPass) EXPECT_EQ(trace.find("-> " + name + " copy"), std::string::npos) << trace;
        // Either way the layer's target holds its picture.
        QvTest::ExpectPixelNear(QvTest::PixelAt(layer->RT->ReadRGBA8(), QvTest::kW, QvTest::kW / 2, QvTest::kH / 2),
                                {255, 255, 255, 255}, 1);
        ASSERT_NE(p->View(), nullptr);
        if (c.keepsPass) EXPECT_GT(p->View()->MaskCount(), 0) << "the white picture bears everywhere";
        else EXPECT_EQ(p->View()->MaskCount(), 0);
    }
}

} // namespace
