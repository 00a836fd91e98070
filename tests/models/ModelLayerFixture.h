#pragma once
// Imported model layers drawn through the real draw cycle: views made at once from their
// templates, pictures taken with a narrow camera that frames the fitted model.
#include "draw/DrawFixture.h"

#include "engine/scene/Templates.h"
#include "model/nodes/draw/NodeView.h"

namespace QvTest {

class ModelLayerTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        Quorvel::Logic::ViewServices::Get().Instantiate = [](const std::string& name, auto cb) {
            cb(Engine::Templates::Instantiate(name));
        };
    }
    void TearDown() override {
        Quorvel::Logic::ViewServices::Reset();
        DrawTest::TearDown();
    }
    // Zoomed in so that the unit-sized model fills the small output.
    std::vector<std::uint8_t> Render(float t) {
        CameraView(6.0f);
        root->Draw(t, false);
        CameraView(60.0f);
        return Output();
    }
};

} // namespace QvTest
