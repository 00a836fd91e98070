#pragma once
// The template player through the harness: a project made in the editor from generated media,
// exported as a template or saved, then opened in the player.
#include "MINIScreenFixture.h"

#include "model/ProjectConfig.h"
#include "project/ExportStart.h"
#include "model/params/ConstParams.h"
#include "ui/mini/UITemplateImporter.h"

#include <chrono>
#include <thread>

namespace QvTest {

class TemplatePlayer : public MINIScreenTest {
protected:
    static constexpr const char* kAppend = "_export_template_settings/_export_append_template";
    static float AppendSwitch(const std::shared_ptr<NodeGroup>& root) {
        auto s = root->GetProp<Quorvel::Data::DataProjectSetting>();
        auto* p = s ? dynamic_cast<Quorvel::Data::ConstParam*>(s->GetParam(kAppend).get()) : nullptr;
        return p ? p->Value : -1.0f;
    }
    // A project with one 5 s video (the main MINI layer when `mainLayer`), exported with the
    // template switch on: the video.
    // `linkedOutside`: the slot shows the clip where the person keeps it, as in a project made
    // before picked media were copied in (a template read from a video carries no media, so only
    // such a link still finds its clip).
    // `pictureAbove`: a picture layer over the video, a second slot, linked where it is kept.
    std::string ExportTemplate(bool mainLayer = false, bool linkedOutside = false,
                               const std::string& pictureAbove = {}) {
        clip5 = Clip("slot.mp4", 5.0f);
        auto slot = Import(clip5);
        EXPECT_NE(slot, nullptr);
        if (auto media = std::dynamic_pointer_cast<Quorvel::Logic::NodeMedia>(slot); media && linkedOutside)
            media->SetAssetPath(clip5);
        if (!pictureAbove.empty()) {
            auto media = std::dynamic_pointer_cast<Quorvel::Logic::NodeMedia>(Import(pictureAbove));
            EXPECT_NE(media, nullptr);
            if (media) media->SetAssetPath(pictureAbove);
        }
        slotName = slot ? slot->Name : "";
        if (slot) slot->MainMINI = mainLayer;
        auto root = Quorvel::OpenProject::Current().Root;
        auto setting = root->GetProp<Quorvel::Data::DataProjectSetting>();
        dynamic_cast<Quorvel::Data::ConstParam*>(setting->GetParam(kAppend).get())->Value = 1.0f;
        Save();
        EXPECT_TRUE(Quorvel::ProjectConfig::Instance().AppednTemplate()) << "a 720 p project carries itself";
        // At the export size, as the export screen asks for it.
        auto ctx = Quorvel::OpenProject::Current().Context;
        ctx->ForceHighResolution = true;
        Quorvel::OpenProject::Current().Output->ResetRTRecursive(true);
        EXPECT_TRUE(Quorvel::Project::ExportStart::Start({}).started);
        const std::string out = RunExport();
        ctx->ForceHighResolution = false;
        Quorvel::OpenProject::Current().Output->ResetRTRecursive(false);
        return out;
    }
    // Steps while the importer's panel shows: it reads one video frame per frame, waiting for
    // the decoder between them.
    void RunImporter(int frames = 6000) {
        auto* importer = Quorvel::UI::UITemplateImporter::Existing();
        for (int i = 0; i < frames && importer && importer->IsShown(); ++i) {
            ui->Step();
            if (importer->State().ends_with("Fetch")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void WaitLoaded(int frames = 600) {
        for (int i = 0; i < frames && Quorvel::Project::FileManager::Main().IsLoading(); ++i) ui->Step();
        ui->Step(10);
    }

    std::string clip5, slotName;
};

} // namespace QvTest
