#pragma once
// A fresh project as the editor has one, a test layer kind that holds a file (registered with the
// serializer and the media registry, opening the file with the real asset classes and the model
// loader), and helpers for project folders.
#include "core/Env.h"
#include "core/LogCapture.h"
#include "core/Logger.h"
#include "core/TempDir.h"
#include "engine/serial/Serializer.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "nodes/TreeFixture.h"
#include "ops/EditorHooks.h"
#include "ops/OPManager.h"
#include "project/FileManager.h"
#include "project/MediaRegistry.h"
#include "project/ProjectHooks.h"
#include "support/Text.h"

#include <filesystem>
#include <memory>
#include <string>

namespace QvTest {

// A layer that stores one file path and the kind of file it is.
class FileLayer : public Quorvel::Logic::Node {
    QV_SERIAL_CLASS(FileLayer)
public:
    FileLayer() = default;
    explicit FileLayer(int kind) : Node(Quorvel::Logic::ENode::Normal), Kind(kind) {}
    std::string FilePath;
    int Kind = 0; // a Project::MediaRef::Kind
    // Run-time: how often the file was opened, and whether the last open worked.
    int Opens = 0;
    bool Opened = false;
};

// Registers FileLayer with the media registry (the registry is cleared between tests).
void RegisterFileLayer();

class ProjectTest : public TreeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    Quorvel::Data::DataProjectSetting& Setting() {
        return *Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>();
    }
    std::filesystem::path Folder() { return Setting().ProjectPath(); }
    std::filesystem::path ProjectFile() { return Folder() / (Setting().ProjectName + ".qv"); }
    std::shared_ptr<FileLayer> AddFile(int kind, const std::string& path,
                                       const std::shared_ptr<Node>& parent = nullptr);
    // Steps the file manager until it is idle; the number of frames it took (-1: still loading).
    int LoadFrames(int limit = 200);
    std::string Text() const { return Engine::Serial::Serialize(*Quorvel::OpenProject::Current().Root); }

    Quorvel::Project::FileManager& files = Quorvel::Project::FileManager::Main();
    LogCapture log;
};

using QvTest::SameText;

} // namespace QvTest
