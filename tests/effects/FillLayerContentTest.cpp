// A fill chosen from the add-prop browser becomes the fill layer's content: it goes in before the
// layer's transform, so it moves and scales with the layer.
#include "EffectFixture.h"

#include "ops/OPNewProp.h"

using namespace QvTest;

TEST_F(EffectTest, AFillAddedToAFillLayerGoesBeforeItsTransformAndMovesWithTheLayer) {
    Quorvel::Ops::OPNewProp::SetEffectFactory(
        [](const std::string& path, Quorvel::Logic::Node& node) -> std::shared_ptr<Quorvel::Data::NData> {
            return DataEffect::Create(path, &node);
        });
    auto layer = Fill(root, {0, 0, 0, 1}, "L");
    Place(*layer, {0.5f, 0.5f}, {0.5f, 0.5f});
    Quorvel::Ops::OPNewProp op(layer, "_NewProp/_Fill/_Pattern/_4ColorGradient");
    op.Begin();
    auto fill = std::dynamic_pointer_cast<DataEffect>(op.Created());
    ASSERT_NE(fill, nullptr);
    const auto& props = *layer->Props;
    const auto at = [&](const std::shared_ptr<Quorvel::Data::NData>& p) {
        return std::find(props.begin(), props.end(), p) - props.begin();
    };
    EXPECT_EQ(at(fill) + 1, at(layer->Transform())) << "right before the transform";
    EXPECT_EQ(layer->SelectedPropId, at(fill));
    Prepare();
    root->Draw(1.0f, false);
    const auto pic = Picture();
    QvTest::ExpectPixelNear(Pixel(pic, 2, 2), {0, 0, 0, 255}, 0); // outside the layer's quarter
    const auto inside = Pixel(pic, kSize / 2, kSize / 2);
    EXPECT_GT(inside[0] + inside[1] + inside[2], 30) << "the gradient fills the layer";
}
