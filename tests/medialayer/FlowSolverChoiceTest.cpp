// The solver of a layer that asks for the GPU flow: timed once per graphics device, the choice kept
// in the settings with the device, made again for another device, and applied only to layers
// that ask for the GPU flow of a motion blur.
#include "MediaLayerFixture.h"

#include "engine/prefs/Prefs.h"
#include "gpu/GpuTestContext.h"
#include "engine/gpu/GpuCaps.h"
#include "media/FlowSolverChoice.h"

using namespace QvTest;
using Engine::Prefs;
using Quorvel::Native::FlowSolverChoice;

namespace {

// Checks which solver, GPU or CPU, computes optical flow, and how that choice is remembered. The
// fixture reads the device string, the tests plant or delete the stored entry, and the answers of
// GpuIsFaster and FlowOnGpu are then compared with it. An entry is "gpu|" or "cpu|" followed by
// the device string. The settings entry is state shared between the tests, so TearDown deletes it
// and each test writes or clears it before asking.
class FlowSolverChoiceTest : public MediaLayerTest {
protected:
    void SetUp() override {
        // The context has to exist before the device is read, since the device string carries the
        // renderer and version of the graphics driver. A failed ASSERT here also keeps the test
        // body from running.
        ASSERT_NE(SharedGfx(), nullptr) << "no headless GL context";
        MediaLayerTest::SetUp();
        device = FlowSolverChoice::Device();
        ASSERT_FALSE(device.empty());
    }
    void TearDown() override {
        Prefs::DeleteKey(FlowSolverChoice::Key);
        MediaLayerTest::TearDown();
    }
    std::string device;
};

} // namespace

TEST_F(FlowSolverChoiceTest, TheFirstNeedTimesBothAndKeepsTheChoiceWithTheDevice) {
    // With no entry stored, the next call has to time the solvers itself.
    Prefs::DeleteKey(FlowSolverChoice::Key);
    const bool gpu = FlowSolverChoice::GpuIsFaster();
    const std::string kept = Prefs::GetString(FlowSolverChoice::Key);
    // The winner depends on the machine, so the entry is checked against the answer just given,
    // not against a fixed solver.
    EXPECT_EQ(kept, std::string(gpu ? "gpu|" : "cpu|") + device);
    EXPECT_NE(device.find(Engine::GpuCaps::Get().renderer), std::string::npos);
    EXPECT_NE(device.find(Engine::GpuCaps::Get().version), std::string::npos) << "a new driver chooses again";
    // Asking again must give the same answer and leave the entry as it was.
    EXPECT_EQ(FlowSolverChoice::GpuIsFaster(), gpu);
    EXPECT_EQ(Prefs::GetString(FlowSolverChoice::Key), kept);
}

TEST_F(FlowSolverChoiceTest, AChoiceKeptForThisDeviceIsUsedAsItIs) {
    // Either way round, whatever the timing here would say.
    for (const bool gpu : {true, false}) {
        const std::string kept = std::string(gpu ? "gpu|" : "cpu|") + device;
        Prefs::SetString(FlowSolverChoice::Key, kept);
        EXPECT_EQ(FlowSolverChoice::GpuIsFaster(), gpu) << kept;
        EXPECT_EQ(Prefs::GetString(FlowSolverChoice::Key), kept);
    }
}

TEST_F(FlowSolverChoiceTest, AChoiceOfAnotherDeviceOrUnreadableIsMadeAgain) {
    const std::string others[] = {
        "gpu|Some Vendor / Some GPU / 4.6 Driver 1.0", // another device
        "gpu|" + device + " (older)",                  // the same renderer, another string
        "gpu",                                         // no device
        "fast|" + device,                              // no solver
        "",
    };
    for (const std::string& other : others) {
        SCOPED_TRACE(other);
        Prefs::SetString(FlowSolverChoice::Key, other);
        const bool gpu = FlowSolverChoice::GpuIsFaster();
        // Whichever solver wins, the bad entry must be replaced by a complete one. The " (older)"
        // case shows that the device is compared whole: a match on its beginning would accept that
        // entry.
        EXPECT_EQ(Prefs::GetString(FlowSolverChoice::Key), std::string(gpu ? "gpu|" : "cpu|") + device);
    }
}

TEST_F(FlowSolverChoiceTest, OnlyALayerAskingForTheGPUFlowOfAMotionBlurTakesTheChoice) {
    auto layer = Node::New<NodeMediaVideo>(FakeVideo(64, 48, 2.0f), nullptr);
    root->AddChild(layer);
    // Rows two to four each differ from the first in one field, so the kept solver, the switch and
    // the usage are each shown to turn the GPU off alone.
    struct Case {
        Quorvel::Logic::EOpticalFlowUsage usage;
        Quorvel::Logic::ESwitch gpuSwitch;
        const char* kept;
        bool onGpu;
    } cases[] = {
        {Quorvel::Logic::EOpticalFlowUsage::MotionBlur, Quorvel::Logic::ESwitch::On, "gpu|", true},
        {Quorvel::Logic::EOpticalFlowUsage::MotionBlur, Quorvel::Logic::ESwitch::On, "cpu|", false},
        {Quorvel::Logic::EOpticalFlowUsage::MotionBlur, Quorvel::Logic::ESwitch::Off, "gpu|", false},
        {Quorvel::Logic::EOpticalFlowUsage::FrameMix, Quorvel::Logic::ESwitch::On, "gpu|", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kept) + (c.gpuSwitch == Quorvel::Logic::ESwitch::On ? " asked" : " not asked"));
        layer->OFUsage = c.usage;
        layer->OFGPU = c.gpuSwitch;
        // The kept part ends in "|", so adding the device gives a valid entry for this machine and
        // the result does not hang on a timing.
        Prefs::SetString(FlowSolverChoice::Key, c.kept + device);
        EXPECT_EQ(FlowSolverChoice::FlowOnGpu(*layer), c.onGpu);
    }
}
