// The puppet pins in the running editor: a tap pins the picture, a pin dragged moves, a second
// tap on a selected pin removes it, pins stay named by their place; each gesture one undo step.
#include "ToolFixture.h"

#include "engine/gpu/Texture.h"
#include "engine/ui/Label.h"
#include "model/params/PList.h"
#include "props/mesh/DataPuppet.h"
#include "ui/tools/UIPuppet.h"

#include <algorithm>
#include <cstdint>

namespace QvTest {

using Quorvel::Data::DataPuppet;
using Quorvel::Data::PVector2;
using Quorvel::UI::UIPuppet;

class PuppetTool : public ToolTest {
protected:
    void Start() {
        puppet = std::make_shared<DataPuppet>(nullptr);
        layer = AddLayer(puppet);
        puppet->OnFixRef(layer.get());
        // An opaque picture of the layer's aspect: its mesh covers the whole layer.
        auto image = Engine::Texture2D::Create(64, 36, Engine::TextureFormat::RGBA8);
        std::fill(image->RawData().begin(), image->RawData().end(), std::uint8_t(255));
        puppet->GenerateMeshFrom(*image);
        // The pins' row open, as a tap on a pin leaves it: the row's state is the panel's, not an edit.
        puppet->Pins()->Expanded = true;
        ASSERT_FALSE(puppet->OriVertices.empty()) << "the layer has a mesh to pin";
        ASSERT_NE(OpenRow(layer), nullptr);
        ASSERT_TRUE(Tool()->IsOn());
    }
    static UIPuppet* Tool() { return View()->PuppetTool; }
    size_t Pins() const { return puppet->Pins()->List.size(); }
    std::shared_ptr<PVector2> Pin(size_t i) const {
        return std::dynamic_pointer_cast<PVector2>(puppet->Pins()->List[i]);
    }
    void Tap(glm::vec2 p) {
        ui->Tap(p);
        RunOps();
    }

    NodePtr layer;
    std::shared_ptr<DataPuppet> puppet;
};

TEST_F(PuppetTool, APinAddedDraggedAndDoubleTappedAwayEachOneUndoStep) {
    Start();
    EXPECT_TRUE(Tool()->Tip->Owner()->ActiveSelf()) << "the hint shows without pins";
    const std::string before = SavedText();
    Tap(At({0.4f, 0.5f}));
    ASSERT_EQ(Pins(), 1u);
    EXPECT_EQ(Pin(0)->Name, "pin0");
    EXPECT_TRUE(Pin(0)->Selected);
    EXPECT_FALSE(Tool()->Tip->Owner()->ActiveSelf());
    ASSERT_EQ(Tool()->Handlers().size(), 1u);
    EXPECT_LT(glm::distance(Tool()->Handlers()[0]->Position(), At({0.4f, 0.5f})), 1.0f);
    EXPECT_EQ(UndoCount(), 1u);
    const std::string pinned = SavedText();

    ui->Advance(0.6);
    ui->Drag(Tool()->Handlers()[0]->Position(), At({0.6f, 0.3f}), 10);
    RunOps();
    EXPECT_LT(glm::distance(Tool()->Handlers()[0]->Position(), At({0.6f, 0.3f})), 1.0f);
    EXPECT_LT(glm::distance(Tool()->ToScreen(Pin(0)->EvalVec2()), At({0.6f, 0.3f})), 1.0f);
    EXPECT_EQ(UndoCount(), 2u);

    ui->Advance(0.6);
    ui->Tap(Tool()->Handlers()[0]->Position());
    ui->Tap(Tool()->Handlers()[0]->Position());
    RunOps();
    EXPECT_EQ(Pins(), 0u);
    EXPECT_EQ(UndoCount(), 3u);
    EXPECT_TRUE(Tool()->Tip->Owner()->ActiveSelf());

    Undo();
    EXPECT_EQ(Pins(), 1u);
    Undo();
    ExpectSavedText(pinned);
    Undo();
    ExpectSavedText(before);
}

TEST_F(PuppetTool, DeletingTheMiddlePinRenamesTheLastAndASlowSecondTapKeepsIt) {
    Start();
    for (glm::vec2 p : {At({0.3f, 0.5f}), At({0.5f, 0.5f}), At({0.7f, 0.5f})}) {
        Tap(p);
        ui->Advance(0.6);
    }
    ASSERT_EQ(Pins(), 3u);
    // A second tap after half a second keeps the pin selected.
    ui->Tap(Tool()->Handlers()[1]->Position());
    ui->Advance(0.6);
    ui->Tap(Tool()->Handlers()[1]->Position());
    RunOps();
    ASSERT_EQ(Pins(), 3u);
    EXPECT_TRUE(Tool()->Handlers()[1]->Selected());
    ui->Tap(Tool()->Handlers()[1]->Position());
    RunOps();
    ASSERT_EQ(Pins(), 2u);
    EXPECT_EQ(Pin(0)->Name, "pin0");
    EXPECT_EQ(Pin(1)->Name, "pin1");
    ASSERT_EQ(Tool()->Handlers().size(), 2u);
    EXPECT_EQ(Tool()->Handlers()[1]->IndexLabel->Text(), "1");
    EXPECT_LT(glm::distance(Tool()->Handlers()[1]->Position(), At({0.7f, 0.5f})), 1.0f);
}

} // namespace QvTest
