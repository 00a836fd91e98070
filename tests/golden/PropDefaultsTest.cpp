// Every prop kind's default parameters, and a small project of every layer kind, written as JSON
// and compared with the text committed under tests/golden/defaults. Saved projects must not change
// by a byte when the way parameters are declared changes. An intended change of the stored format
// regenerates the files: QUORVEL_UPDATE_GOLDEN=1 build/test_golden
#include "support/BuildPaths.h"
#include "model/OpenProject.h"

#include "app/App.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/StringTable/StringTable.h"
#include "engine/serial/Serializer.h"
#include "media/props/DataAudio.h"
#include "media/props/DataAudioFilter.h"
#include "media/props/DataAudioSpectrum.h"
#include "model/nodes/Data3DSettings.h"
#include "model/nodes/DataMoveAlongPath.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataRepeTile.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/draw/DataAdjustment.h"
#include "model/nodes/draw/DataBlend.h"
#include "model/nodes/draw/DataTexSource.h"
#include "model/nodes/draw/DataTimeDisplacement.h"
#include "model/nodes/draw/NodeAdjustment.h"
#include "model/nodes/draw/NodeCamera.h"
#include "model/nodes/draw/NodeFill.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/nodes/draw/TimeEffectKinds.h"
#include "model/nodes/media/DataSpeedRamp.h"
#include "model/nodes/media/DataTimeRemap.h"
#include "model/params/AEParam.h"
#include "model/params/PList.h"
#include "props/colour/DataColorCurve.h"
#include "props/colour/DataCustomLut.h"
#include "props/colour/DataColorGrading.h"
#include "props/colour/DataHSLAdjust.h"
#include "props/colour/DataHSLCurve.h"
#include "props/effects/DataEffect.h"
#include "props/mesh/DataExtruder.h"
#include "props/mesh/DataFracture.h"
#include "props/mesh/DataMeshWarp.h"
#include "props/mesh/DataPolygonDeform.h"
#include "props/mesh/DataPuppet.h"
#include "props/mesh/DataShatter.h"
#include "props/models/DataBallAction.h"
#include "props/models/DataParticulate.h"
#include "props/models/DataPathMirror.h"
#include "props/models/DataSaber.h"
#include "props/models/DataTwitch.h"
#include "props/models/DataViewModel.h"
#include "props/mesh/DataMesh.h"
#include "props/shapes/DataInnerMask.h"
#include "props/shapes/DataClippingMask.h"
#include "props/shapes/DataAISAM2.h"
#include "props/shapes/DataColorMask.h"
#include "props/shapes/DataHumanClip.h"
#include "props/shapes/DataShapeSplit.h"
#include "props/shapes/DataShape.h"
#include "props/shapes/DataShape2.h"
#include "props/shapes/DataShapeMask.h"
#include "props/text/DataText.h"
#include "props/text/DataText2.h"
#include "props/text/DataTextAnimation.h"
#include "props/text/DataTextCircularWarp.h"
#include "props/text/DataTextCounter.h"
#include "props/text/DataTextPathWarp.h"
#include "props/text3d/DataText3D.h"
#include "props/text3d/DataTextAnimation3D.h"
#include "vision/face/DataFaceDIY.h"
#include "vision/paint/DataPaint.h"
#include "vision/paint/DataPainter.h"
#include "vision/paint/DataRotoBrush.h"
#include "vision/tracking/DataCameraTracker.h"
#include "vision/tracking/DataMotionTracker.h"
#include "vision/tracking/DataTracker.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace Quorvel::Data;
using Quorvel::App;
using Quorvel::Logic::ENode;
using Quorvel::Logic::Node;
using Quorvel::Logic::NodeGroup;

namespace {

// Golden files live in the source tree, so an update changes committed files. ResourceDir has to
// come without a trailing separator: parent_path would strip only the separator and stay in the
// same folder.
fs::path SourceDir() { return fs::path(QvTest::ResourceDir()).parent_path(); }
fs::path GoldenDir() { return SourceDir() / "tests" / "golden" / "defaults"; }
// Unset, empty and "0" all mean compare; any other value, even "no", rewrites the files.
bool Updating() {
    const char* v = std::getenv("QUORVEL_UPDATE_GOLDEN");
    return v && *v && std::string(v) != "0";
}

// Binary mode keeps line endings as they are, which a byte-for-byte comparison needs. A file that
// cannot be opened reads as an empty string, so ExpectGolden checks for existence first.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What differs from run to run: a new project's creation time and the layers' random GUIDs; and
// from machine to machine: the device a project was made on.
std::string WithoutClock(const std::string& text) {
    // The key stays and only its value is masked, so the golden text still shows that the field is
    // written.
    static const std::regex created(R"("CreationTime":"[^"]*")");
    // Removed together with the comma before it, so text without the field matches too. The
    // pattern needs that comma: a field that came first in its object would stay.
    static const std::regex device(R"(,"DeviceIdentifier":"[^"]*")");
    // Every match turns into the same #, so the golden text shows where a GUID stands but not
    // whether two places hold the same one. Upper-case hex is not matched.
    static const std::regex guid(R"([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})");
    const std::string local = std::regex_replace(text, device, "");
    return std::regex_replace(std::regex_replace(local, created, R"("CreationTime":"#")"), guid, "#");
}

// Compares `json` with the golden file `name`, or rewrites the file when updating.
void ExpectGolden(const std::string& name, const std::string& json) {
    // Masked before both writing and comparing; the golden text is then read back as it stands.
    const std::string text = WithoutClock(json);
    // A name may carry a folder: prop/DataText ends up in defaults/prop/DataText.json, and an
    // update creates that folder when needed.
    const fs::path path = GoldenDir() / (name + ".json");
    if (Updating()) {
        fs::create_directories(path.parent_path());
        // The final newline belongs to the file only; the comparison below drops one again.
        std::ofstream(path, std::ios::binary) << text << '\n';
        // An update run compares nothing and passes whatever the text is; changes show only in the
        // rewritten files.
        return;
    }
    // ASSERT leaves just this function, so a caller's loop goes on and one run can report several
    // missing or changed files.
    ASSERT_TRUE(fs::exists(path)) << path << " is missing; QUORVEL_UPDATE_GOLDEN=1 writes it";
    std::string golden = ReadFile(path);
    if (!golden.empty() && golden.back() == '\n') golden.pop_back();
    EXPECT_EQ(text, golden) << "the default JSON of " << name << " changed";
}

std::string Json(const NData& prop) { return Engine::Serial::Serialize(prop, NData::StaticType()); }

// The node id counter, the services and the open project are global, so each test builds them
// anew: the context first, then the output group, then the project root beneath it. Most tests
// here write props without a layer; the project test hangs its layers on root.
class PropDefaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QvTest::UseEnglishStrings(); }
    void SetUp() override {
        Quorvel::Logic::NodeServices::Reset();
        // Has to precede the first Node::New below, or the ids in the golden project would depend
        // on the tests run before it.
        Node::SID = 0; // layer ids count from the first layer of the test

        Quorvel::OpenProject::Current().Context = std::make_shared<Quorvel::Context>();
        Quorvel::OpenProject::Current().Output = Node::New<NodeGroup>(ENode::Normal);
        root = NodeGroup::CreateProjectRoot();
        Quorvel::OpenProject::Current().Output->AddChild(root);
        Quorvel::OpenProject::Current().Root = root;
        // The config is a singleton that outlives a test; this gives each test the same starting
        // value.
        Quorvel::ProjectConfig::Instance().FPSCahced = -1.0f;
    }
    void TearDown() override {
        // Destroy runs while the context is still set, and the global references are dropped
        // afterwards. The fixture's own root member keeps its group object alive until gtest
        // deletes the fixture, after TearDown.
        if (Quorvel::OpenProject::Current().Output) Quorvel::OpenProject::Current().Output->Destroy();
        Quorvel::OpenProject::Current().Root.reset();
        Quorvel::OpenProject::Current().Output.reset();
        Quorvel::OpenProject::Current().Context.reset();
        Quorvel::Logic::NodeServices::Reset();
    }
    std::shared_ptr<NodeGroup> root;
};

using Make = std::function<std::shared_ptr<NData>(Node*)>;
// The name does three jobs: the coverage test matches it with ShortName, it names the golden file,
// and ANewDynamicEntry looks kinds up by it. Renaming one means moving its file too.
// DataTimeRemapFrozen and DataStabilizer are second cases of classes that also have a row under
// their own name.
struct Kind {
    const char* name; // the class's short name, also the golden file's
    Make make;
};

// A 0.2 by 0.2 outline around the origin, for the props whose constructor takes points.
const std::vector<glm::vec2> kSquare = {{-0.1f, -0.1f}, {0.1f, -0.1f}, {0.1f, 0.1f}, {-0.1f, 0.1f}};

template <class T>
Make Plain() {
    // Fits classes that can be built from the layer alone; the others get their own lambda in
    // Kinds. The result converts to a shared_ptr to NData, so T must derive from it.
    return [](Node* n) { return std::make_shared<T>(n); };
}

// Built on the first call and returned by reference, so iterators from separate Kinds() calls
// belong to one vector; ANewDynamicEntry relies on that. Rows hold factories, not props, so each
// use gets a fresh object made after SetUp. A new registered prop class needs a row here and a
// golden file.
const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"Data3DSettings", Plain<Data3DSettings>()},
        {"DataAdjustment", Plain<DataAdjustment>()},
        {"DataAudio", [](Node* n) { return std::make_shared<DataAudio>(n, nullptr); }},
        {"DataAudioFilter", Plain<DataAudioFilter>()},
        {"DataAudioSpectrum", Plain<DataAudioSpectrum>()},
        {"DataBallAction", Plain<DataBallAction>()},
        {"DataBlend", Plain<DataBlend>()},
        {"DataColorCurve", Plain<DataColorCurve>()},
        {"DataCustomLut", Plain<DataCustomLut>()},
        {"DataColorGrading", Plain<DataColorGrading>()},
        {"DataEffect", [](Node* n) { return std::make_shared<DataEffect>("_Fill/_Pattern/_SolidColor", n); }},
        {"DataExtruder", Plain<DataExtruder>()},
        {"DataHSLAdjust", Plain<DataHSLAdjust>()},
        {"DataHSLCurve", Plain<DataHSLCurve>()},
        {"DataInnerMask", [](Node* n) { return std::make_shared<DataInnerMask>(n, kSquare); }},
        {"DataMesh", Plain<DataMesh>()},
        {"DataFracture", Plain<DataFracture>()},
        {"DataMeshWarp", Plain<DataMeshWarp>()},
        {"DataPolygonDeform", Plain<DataPolygonDeform>()},
        {"DataPuppet", Plain<DataPuppet>()},
        {"DataShatter", Plain<DataShatter>()},
        {"DataMoveAlongPath", Plain<DataMoveAlongPath>()},
        {"DataFaceDIY", [](Node* n) { return std::make_shared<DataFaceDIY>(n); }},
        {"DataParticulate", Plain<DataParticulate>()},
        {"DataPathMirror", Plain<DataPathMirror>()},
        {"DataPaint", [](Node* n) { return std::make_shared<DataPaint>(n, 0.05f); }},
        {"DataProjectSetting", Plain<DataProjectSetting>()},
        {"DataRepeTile", Plain<DataRepeTile>()},
        {"DataSaber", Plain<DataSaber>()},
        {"DataShape", [](Node* n) { return std::make_shared<DataShape>(n, kSquare); }},
        {"DataShapeMask", [](Node* n) { return std::make_shared<DataShapeMask>(n, kSquare); }},
        {"DataShape2", [](Node* n) { return std::make_shared<DataShape2>(n, kSquare); }},
        {"DataClippingMask", [](Node* n) { return std::make_shared<DataClippingMask>(n); }},
        {"DataAISAM2", [](Node* n) { return std::make_shared<DataAISAM2>(n); }},
        {"DataColorMask", [](Node* n) { return std::make_shared<DataColorMask>(n); }},
        {"DataHumanClip", [](Node* n) { return std::make_shared<DataHumanClip>(n); }},
        {"DataShapeSplit", [](Node*) { return std::make_shared<DataShapeSplit>(); }},
        {"DataSpeedRamp", Plain<DataSpeedRamp>()},
        {"DataTexSource", [](Node* n) { return std::make_shared<DataTexSource>(n, nullptr); }},
        {"DataText", Plain<DataText>()},
        {"DataText2", Plain<DataText2>()},
        {"DataText3D", Plain<DataText3D>()},
        {"DataTextAnimation", Plain<DataTextAnimation>()},
        {"DataTextAnimation3D", Plain<DataTextAnimation3D>()},
        {"DataTextCircularWarp", Plain<DataTextCircularWarp>()},
        {"DataTextCounter", Plain<DataTextCounter>()},
        {"DataTextPathWarp", Plain<DataTextPathWarp>()},
        {"DataTwitch", Plain<DataTwitch>()},
        {"DataViewModel",
         [](Node* n) {
             auto d = std::make_shared<DataViewModel>(DataViewModel::kCustomName, n, AEParamList{});
             // Called before the prop is handed out, so the golden text is that of the prop after
             // this step and not of one fresh from its constructor.
             d->AddImportedModelParams(2);
             return d;
         }},
        {"DataTimeDisplacement", Plain<DataTimeDisplacement>()},
        {"DataTimeEcho", Plain<DataTimeEcho>()},
        {"DataTimeEffect", Plain<DataTimeEffect>()},
        {"DataTimeRemap", [](Node* n) { return std::make_shared<DataTimeRemap>(n, false); }},
        {"DataTimeRemapFrozen", [](Node* n) { return std::make_shared<DataTimeRemap>(n, true); }},
        {"DataTimeSlice", Plain<DataTimeSlice>()},
        {"DataTimeWarpRGB", Plain<DataTimeWarpRGB>()},
        {"DataCameraTracker", [](Node* n) { return std::make_shared<DataCameraTracker>(n); }},
        {"DataMotionTracker",
         [](Node* n) { return std::make_shared<DataMotionTracker>(n, DataMotionTracker::EType::MotionTracker); }},
        {"DataStabilizer",
         [](Node* n) { return std::make_shared<DataMotionTracker>(n, DataMotionTracker::EType::Stabilizer); }},
        {"DataTracker", Plain<DataTracker>()},
        {"DataPainter", [](Node* n) { return std::make_shared<DataPainter>(n); }},
        {"DataLiquify", [](Node* n) { return std::make_shared<DataLiquify>(n); }},
        {"DataFlowMap", [](Node* n) { return std::make_shared<DataFlowMap>(n); }},
        {"DataRotoBrush", [](Node* n) { return std::make_shared<DataRotoBrush>(n); }},
        {"DataTransform", Plain<DataTransform>()},
    };
    return kinds;
}

// The qualified names of the registered classes in the program's own folders (tests and
// benchmarks apart), read from their registration lines.
std::set<std::string> RegisteredNames() {
    // Group 1 is the quoted name. The \s* parts also match line breaks, so a registration may be
    // split over lines, but \w+ accepts no :: in the class argument. The closing quote is written
    // \" because a bracket directly followed by a quote would end the raw string early.
    static const std::regex line(R"(QV_SERIAL_REGISTER\(\s*\w+\s*,\s*"([^"]+)\")");
    std::set<std::string> names;
    for (const char* dir : {"engine", "core", "model", "render", "project", "media", "ops", "props", "vision"}) {
        // The directory iterator below throws on a folder that does not exist.
        if (!fs::exists(SourceDir() / dir)) continue;
        for (const auto& e : fs::recursive_directory_iterator(SourceDir() / dir)) {
            if (e.path().extension() != ".cpp") continue;
            // Needs a name of its own: the regex iterator keeps pointing into this string while
            // the loop runs.
            const std::string text = ReadFile(e.path());
            for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) names.insert((*it)[1]);
        }
    }
    return names;
}

// Names read from the sources are held against the rows of Kinds. The registry links the two: it
// turns a qualified name into a type, whose ShortName is then looked up in covered. A prop class
// added without a row therefore fails here instead of going untested.
TEST_F(PropDefaults, EveryRegisteredPropKindHasACase) {
    std::set<std::string> covered;
    for (const auto& k : Kinds()) covered.insert(k.name);
    const auto names = RegisteredNames();
    // With a wrong source folder or a renamed registration macro the scan would find nothing, and
    // the loop would pass without checking a single class.
    ASSERT_FALSE(names.empty());
    for (const auto& name : names) {
        const auto* type = Engine::Serial::Registry::Find(name);
        if (!type) continue; // nothing linked into the program uses it (no prop kind is such)
        // NData is excluded by address: it is the base the props share and has no row in Kinds.
        if (type->IsA(NData::StaticType()) && !type->IsAbstract() && type != &NData::StaticType())
            EXPECT_TRUE(covered.count(type->ShortName())) << name << " has no default-JSON case";
    }
}

// Without a layer: a prop written with its layer would write the whole layer as well; the
// project below writes the props of the layer kinds in place.
TEST_F(PropDefaults, EachKindWrittenWithoutALayer) {
    // The trace puts the kind's name into each failure message, including those raised inside
    // ExpectGolden.
    for (const auto& k : Kinds()) {
        SCOPED_TRACE(k.name);
        ExpectGolden(std::string("prop/") + k.name, Json(*k.make(nullptr)));
    }
}

// Props that grow an entry on demand (the text animators) write their new entry's defaults.
TEST_F(PropDefaults, ANewDynamicEntry) {
    for (const char* name : {"DataTextAnimation", "DataTextAnimation3D"}) {
        SCOPED_TRACE(name);
        // Names are compared as std::string, since == on two const char pointers would compare
        // addresses and not text.
        auto it = std::find_if(Kinds().begin(), Kinds().end(),
                               [&](const Kind& k) { return std::string(k.name) == name; });
        // The iterator is dereferenced next, so a name without a row has to stop the test here.
        ASSERT_NE(it, Kinds().end());
        auto prop = it->make(nullptr);
        prop->OnNewDynamicList();
        // The second call meets a list that has already grown, so the file also pins what an entry
        // added after another one looks like.
        prop->OnNewDynamicList();
        // The entry folder keeps these apart from the prop files, which use the same names.
        ExpectGolden(std::string("entry/") + name, Json(*prop));
    }
}

// The descriptor sections an effect asset or a model view can ask for, each with its defaults.
TEST_F(PropDefaults, EveryAssetDescriptorKind) {
    // Walks the enum by number, so Float must stay the first value and ParticleNoise the last,
    // with no gaps; a kind added after ParticleNoise is not visited. The number is also the file
    // name: a kind inserted in the middle shifts the files of all later ones.
    for (int t = static_cast<int>(EParam::Float); t <= static_cast<int>(EParam::ParticleNoise); ++t) {
        SCOPED_TRACE(t);
        AEParam d;
        d.Name = "_p" + std::to_string(t);
        d.Type = static_cast<EParam>(t);
        // Every kind gets the same descriptor, with maxima of 1 and two enum names, so that the
        // golden files differ by kind and not by input.
        d.FloatMax = 1;
        d.Vec2Max = {1, 1};
        d.Vec3Max = {1, 1, 1};
        d.Enums = {"_A", "_B"};
        // A fresh owner without a layer for each kind, so nothing carries over from one turn to
        // the next. Declared before p, it is also destroyed after it.
        NData prop(nullptr);
        auto p = d.ToParam(prop);
        // A kind that yields no parameter is pinned as the text null, so one that starts to yield
        // a parameter shows up as a change.
        ExpectGolden("descriptor/" + std::to_string(t),
                     p ? Engine::Serial::Serialize(*p, BaseParam::StaticType()) : std::string("null"));
    }
}

// One layer of each kind that builds without media or a GPU, saved as the project file writes it.
TEST_F(PropDefaults, AProjectOfEveryLayerKind) {
    using namespace Quorvel::Logic;
    // The order matters: a braced list is evaluated from left to right, so each layer takes its id
    // by its place here. A new kind put at the end leaves the ids of the others as they are.
    std::vector<std::shared_ptr<Node>> layers = {
        Node::New<Node>(ENode::Normal),
        Node::New<NodeGroup>(ENode::Normal),
        Node::New<NodeFill>(NodeFill::kSolidColor, Color(1, 0.5f, 0.25f, 1)),
        Node::New<NodeFill>("_Fill/_Pattern/_Stripes", Color(1, 0, 0, 1)),
        Node::New<NodeAdjustment>("x"),
        Node::New<NodeCamera>(ENode::Normal),
        Node::New<NodeToolBox>(NodeToolBox::EType::Sequencer),
        Node::New<NodeShape>(NodeShape::EType::Polygon),
        Node::New<NodeShape2>(NodeShape::EType::Polygon),
        Node::New<NodeViewText2>("x"),
        Node::New<NodeViewText3D>("x"),
    };
    // Children are added in list order, after all layers have been made.
    for (auto& l : layers) root->AddChild(l);
    // Starts at the project root, not at the output group above it.
    ExpectGolden("project/EveryLayerKind", Engine::Serial::Serialize(*root));
}

} // namespace
