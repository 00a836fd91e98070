/*
 * Turns the project text read from a video into a loaded node tree, then into a project folder of
 * its own. RootOf loads the text through a temporary file, migrates it and fixes its references;
 * ReadRoot puts the video reader in front of it. SaveAsNew gives the tree a new GUID and saves it
 * while it briefly stands in as the open project. ImportNew chains the two.
 */
#include "mini/TemplateImporter.h"
#include "model/OpenProject.h"

#include <filesystem>
#include <system_error>

#include "core/Env.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "mini/TPReader.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/Guid.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/BaseParam.h"
#include "project/FileManager.h"
#include "project/ProjectFiles.h"
#include "project/Thumbnail.h"
#include "project/VersionPatcher.h"

namespace Quorvel::MINI {

namespace fs = std::filesystem;

namespace {

// Logs the reason as well as storing it, and returns the empty path that stands for failure, so
// callers can return it directly.
std::string Failed(std::string* error, const std::string& why) {
    Engine::Log::Error(why);
    if (error) *error = why;
    return "";
}

} // namespace

std::shared_ptr<Logic::NodeGroup> TemplateImporter::ReadRoot(const std::string& videoPath, std::string* error,
                                                             TPReader::EResult* status) {
    return RootOf(TPReader::Read(videoPath), error, status);
}

std::shared_ptr<Logic::NodeGroup> TemplateImporter::RootOf(const TPReader::Result& read, std::string* error,
                                                           TPReader::EResult* status) {
    if (status) *status = read.Status;
    auto fail = [&](const std::string& why) {
        Failed(error, why);
        // A payload that read well but does not load counts as corrupt code; a NoCode or
        // CodeCorrupt verdict stays as it was.
        if (status && *status == TPReader::EResult::Succeed) *status = TPReader::EResult::CodeCorrupt;
        return std::shared_ptr<Logic::NodeGroup>();
    };
    if (read.Status != TPReader::EResult::Succeed) return fail(read.Error);
    if (read.Project.empty()) return fail("decoded project string is empty");
    if (read.Corrected > 0)
        Engine::Log::Info("template code repaired: " + std::to_string(read.Corrected) + " damaged bytes");

    // The text goes through the loader's own reader: only registered classes that fit their
    // slots are built.
    const fs::path temp = fs::path(Engine::Platform::TemporaryCachePath()) / ("template-" + Logic::NewGuid() + ".qv");
    std::string why;
    if (!Project::ProjectFiles::WriteAtomic(temp, read.Project, &why))
        return fail("can't write " + temp.string() + ": " + why);
    auto root = Project::FileManager::ReadProjectFile(temp, &why);
    std::error_code ec;
    // Removed before the root is tested, so the file goes even when the text fails to load; the
    // error_code form keeps a failed removal from throwing.
    fs::remove(temp, ec);
    if (!root) return fail("deserialize project code error:\n" + why);
    if (!Project::VersionPatcher::Patch(*root)) return fail("the template's project could not be migrated");
    if (!root->OnFixRef(&why)) return fail("the template's project is inconsistent: " + why);
    return root;
}

std::string TemplateImporter::ImportNew(const std::string& videoPath, std::string* error) {
    auto root = ReadRoot(videoPath, error);
    return root ? SaveAsNew(root, videoPath, error) : "";
}

std::string TemplateImporter::SaveAsNew(const std::shared_ptr<Logic::NodeGroup>& root, const std::string& videoPath,
                                        std::string* error) {
    auto setting = root->GetProp<Data::DataProjectSetting>();
    if (!setting) return Failed(error, "the template holds no project settings");
    // Changes the caller's tree itself, not a copy.
    setting->ProjectGUID = Logic::NewGuid();
    // The cast gives null when the parameter is missing or of another type, and the switch is then
    // left alone.
    if (auto* append = dynamic_cast<Data::ConstParam*>(
            setting->GetParam("_export_template_settings/_export_append_template").get()))
        append->Value = 0.0f;

    // Saved as the open project is (the save names the file after the project safely); the
    // project open before, if any, stays open.
    auto open = Quorvel::OpenProject::Current().Root;
    Quorvel::OpenProject::Current().Root = root;
    const bool saved = Project::FileManager::Main().SaveProject(false, true);
    // Put back before the result is tested, so a failed save restores the open project too; `open`
    // kept its tree alive meanwhile.
    Quorvel::OpenProject::Current().Root = open;
    if (!saved) return Failed(error, "can't save the template as a new project");
    // The library's picture at once: the video's first frame is the project's.
    const std::string png = Project::Thumbnail::FromVideo(videoPath);
    // A missing picture does not fail the import: the folder is returned either way.
    if (!png.empty()) Project::ProjectFiles::WriteAtomic(fs::path(setting->ProjectPath()) / Env::ThumbFileName, png);
    return setting->ProjectPath();
}

} // namespace Quorvel::MINI
