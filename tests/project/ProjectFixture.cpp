/*
 * Supplies the file-backed layer that the project tests load, and the set-up that makes the
 * project code work with it. RegisterFileLayer gives MediaRegistry a collector, which describes a
 * layer as a MediaRef, and factories, which make layers from paths. The load callback of a
 * MediaRef opens the file with the real decoder and records the outcome on the layer. Hooks,
 * registry and undo stacks are shared by the whole process, so SetUp and TearDown both clear them.
 */
#include "ProjectFixture.h"

#include "media/QVAssetAudio.h"
#include "media/QVAssetImage.h"
#include "media/QVAssetVideo.h"
#include "model/OpenProject.h"
#include "model/nodes/Guid.h"
#include "project/ModelLoader.h"

namespace QvTest {

using Quorvel::Project::MediaRef;
using Quorvel::Project::MediaRegistry;

// Only the path and the kind are saved, so the count and result of opening do not travel with a
// project. The type name must match the one the collector is registered under.
QV_SERIAL_REGISTER(FileLayer, "QvTest.FileLayer", Quorvel::Logic::Node) {
    b.Field("FilePath", &FileLayer::FilePath);
    b.Field("Kind", &FileLayer::Kind);
}

namespace {
// Counts the attempt before its outcome is known, so failed opens count too. A video must also
// report a width above zero, and a kind without a case here only has to exist on disk.
bool Open(FileLayer& layer) {
    ++layer.Opens;
    const auto kind = static_cast<MediaRef::Kind>(layer.Kind);
    switch (kind) {
    case MediaRef::Kind::Video: {
        Quorvel::Native::QVAssetVideo v;
        layer.Opened = v.Init(layer.FilePath) && v.Width > 0;
        break;
    }
    case MediaRef::Kind::Image: {
        Quorvel::Native::QVAssetImage i;
        layer.Opened = i.Init(layer.FilePath);
        break;
    }
    case MediaRef::Kind::Audio: {
        Quorvel::Native::QVAssetAudio a;
        layer.Opened = a.Init(layer.FilePath);
        break;
    }
    case MediaRef::Kind::Model: {
        Quorvel::Project::ModelData m;
        layer.Opened = Quorvel::Project::ModelLoader::Load(layer.FilePath, m);
        break;
    }
    default: layer.Opened = std::filesystem::exists(layer.FilePath);
    }
    return layer.Opened;
}
} // namespace

void RegisterFileLayer() {
    MediaRegistry::AddCollector("QvTest.FileLayer", [](const std::shared_ptr<Node>& node, std::vector<MediaRef>& out) {
        auto layer = std::static_pointer_cast<FileLayer>(node);
        MediaRef r;
        r.kind = static_cast<MediaRef::Kind>(layer->Kind);
        r.node = node;
        // The callbacks hold the layer weakly and may outlive it. Once it is gone, getPath gives
        // an empty string, setPath does nothing and load returns false.
        std::weak_ptr<FileLayer> weak = layer;
        r.getPath = [weak] {
            auto l = weak.lock();
            return l ? l->FilePath : std::string();
        };
        r.setPath = [weak](const std::string& p) {
            if (auto l = weak.lock()) l->FilePath = p;
        };
        r.load = [weak] {
            auto l = weak.lock();
            return l && Open(*l);
        };
        out.push_back(std::move(r));
    });
    for (auto kind : {Quorvel::Logic::EMedia::Video, Quorvel::Logic::EMedia::Image, Quorvel::Logic::EMedia::Audio})
        MediaRegistry::SetFactory(kind, [kind](const std::string& path) {
            // The EMedia value is stored as an int that Open reads as a MediaRef::Kind, so the two
            // enums must agree on video, image and audio.
            auto l = Node::New<FileLayer>(static_cast<int>(kind));
            l->FilePath = path;
            return std::static_pointer_cast<Node>(l);
        });
    MediaRegistry::SetModelFactory([](const std::string& path) {
        auto l = Node::New<FileLayer>(static_cast<int>(MediaRef::Kind::Model));
        l->FilePath = path;
        return std::static_pointer_cast<Node>(l);
    });
}

void ProjectTest::SetUp() {
    TreeTest::SetUp();
    Quorvel::Ops::EditorHooks::Reset();
    Quorvel::Project::ProjectHooks::Reset();
    // Has to come before RegisterFileLayer, or it would wipe out what that registers.
    Quorvel::Project::MediaRegistry::Clear();
    RegisterFileLayer();
    Quorvel::Logger::Init();
    // A new id for each test keeps the tests from sharing a project.
    Setting().ProjectGUID = Quorvel::Logic::NewGuid();
    Setting().ProjectName = "Holiday";
    Quorvel::Ops::OPManager::Main().ClearUndoStack();
    Quorvel::Ops::OPManager::Main().ClearRedoStack();
}

void ProjectTest::TearDown() {
    // A load still running needs the registry and the hooks, so it is given its frames before they
    // are cleared. RunAll does the same for queued operations.
    LoadFrames();
    Quorvel::Ops::OPManager::Main().RunAll();
    Quorvel::Ops::OPManager::Main().ClearUndoStack();
    Quorvel::Ops::OPManager::Main().ClearRedoStack();
    Quorvel::Logger::Destroy();
    Quorvel::Project::MediaRegistry::Clear();
    Quorvel::Project::ProjectHooks::Reset();
    Quorvel::Ops::EditorHooks::Reset();
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Linux);
    TreeTest::TearDown();
}

// A null parent means the root of the open project. The path is stored as given; the file is
// neither checked nor opened here.
std::shared_ptr<FileLayer> ProjectTest::AddFile(int kind, const std::string& path,
                                                const std::shared_ptr<Node>& parent) {
    auto l = Node::New<FileLayer>(kind);
    l->FilePath = path;
    (parent ? parent : std::static_pointer_cast<Node>(Quorvel::OpenProject::Current().Root))->AddChild(l);
    return l;
}

// Returns how many updates the load took, 0 when nothing was loading, or -1 when it is still
// running after limit updates. With a limit of 3, a load that ends in the third update returns 3,
// from the last line.
int ProjectTest::LoadFrames(int limit) {
    for (int i = 0; i < limit; ++i) {
        if (!files.IsLoading()) return i;
        files.Update();
    }
    return files.IsLoading() ? -1 : limit;
}


} // namespace QvTest
