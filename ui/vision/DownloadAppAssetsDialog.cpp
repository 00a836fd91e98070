/*
 * Asks the user before model files are downloaded, runs the download under a loading overlay and
 * calls the caller's callback once the files are there. Open leads to Show, whose start button
 * leads to Download; a failed or cancelled download returns to Show with the same name and
 * callback, so the user can try again. When the store is not configured, the start button checks
 * for files copied in by hand instead.
 */
#include "ui/vision/DownloadAppAssetsDialog.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "engine/log/Log.h"
#include "account/assets/AppAssetsDownload.h"
#include "account/store/OSSManager.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "vision/face/FacePipeline.h"
#include "vision/infer/ModelDownload.h"
#include "vision/segment/SAM2.h"

#include <filesystem>

namespace Quorvel::UI {

namespace fs = std::filesystem;

// Any name other than "_sam2" gives the face models. The size is fixed text for the dialog and is
// not computed, so it has to be updated when the files change.
DownloadAppAssetsDialog::ModelSet DownloadAppAssetsDialog::SetOf(const std::string& name) {
    ModelSet set;
    if (name == "_sam2") {
        set.folder = (fs::path(Env::AppAssetsDir()) / Data::SAM2::FolderName).string();
        for (const char* model : Data::SAM2::ModelNames) set.files.push_back(Data::SAM2::ModelPath(model));
        set.size = "216.1M";
    } else {
        using Data::FacePipeline;
        set.folder = (fs::path(Env::AppAssetsDir()) / FacePipeline::FolderName).string();
        set.files = {FacePipeline::face_detector_model_path(), FacePipeline::face_landmark_model_path(),
                     FacePipeline::eye_landmark_model_path()};
        set.size = "13.3M";
    }
    return set;
}

std::vector<std::string> DownloadAppAssetsDialog::MissingFiles(const ModelSet& set) {
    std::vector<std::string> missing;
    // With an error code the check does not throw: a path that can't be examined counts as
    // missing.
    std::error_code ec;
    for (const auto& file : set.files)
        if (!fs::is_regular_file(file, ec)) missing.push_back(fs::path(file).filename().string());
    return missing;
}

// The name that selects the model set is also the key of its localised title.
std::string DownloadAppAssetsDialog::Title(const std::string& name) {
    return Extension::LocString("_download_aa_title") + "(" + Extension::LocString(name) + ")";
}

std::string DownloadAppAssetsDialog::Content(const std::string& name) {
    const ModelSet set = SetOf(name);
    std::string text = Extension::LocString("_download_aa_content1") + set.size + "\n" +
                       Extension::LocString("_download_aa_content2") + "\n" + set.folder;
    for (const auto& file : set.files) text += "\n  " + fs::path(file).filename().string();
    // Without the store's settings the models can only be copied in by hand: say so.
    if (const std::string problem = Account::OSSManager::ConfigurationProblem(); !problem.empty())
        text += "\n" + problem;
    return text;
}

void DownloadAppAssetsDialog::Open(const std::string& name, std::function<void()> finishedCB) {
    Show(name, Content(name), std::move(finishedCB));
}

void DownloadAppAssetsDialog::Show(const std::string& name, const std::string& text, std::function<void()> finishedCB) {
    UIOverlay* overlay = UIOverlay::Instance();
    UIDlg* dlg = overlay ? overlay->Dlg : nullptr;
    if (!dlg) {
        // Without a dialog the request ends here and finishedCB is not called.
        Engine::Log::Warning("model download: no dialog to show for " + name);
        return;
    }
    // Holds copies of the name and the callback because it runs on a later click, after Show has
    // returned. The store's configuration is therefore checked at the click, not when the dialog
    // opens.
    auto start = [name, finishedCB] {
        if (Account::OSSManager::ConfigurationProblem().empty()) {
            Download(name, finishedCB);
            return;
        }
        const auto missing = MissingFiles(SetOf(name));
        if (missing.empty()) {
            if (finishedCB) finishedCB();
            return; // the dialog closes
        }
        std::string failure = Extension::LocString("_download_aa_missing");
        for (const auto& file : missing) failure += "\n  " + file;
        Show(name, failure + "\n" + SetOf(name).folder, finishedCB); // stays open to try again
    };
    dlg->ActivateAsk(true, Title(name), text, "_start_download", "_cancel", std::move(start), nullptr);
}

// One instance for all model sets, so that Cancel from the overlay's close button reaches the
// download that Start began.
Account::AppAssetsDownload& DownloadAppAssetsDialog::Downloader() {
    static Account::AppAssetsDownload download;
    return download;
}

void DownloadAppAssetsDialog::Download(const std::string& name, std::function<void()> finishedCB) {
    UIOverlay* overlay = UIOverlay::Instance();
    UILoading* loading = overlay ? overlay->Loading : nullptr;
    if (loading) {
        loading->FadeIn(0.6f, ELoadAnim::Bar);
        loading->ShowProgress(Extension::LocString("_prepare_downloading"), 1, 1, 0);
        // The overlay's close button cancels: nothing is installed and the feature does not go on.
        loading->SetClose([name, finishedCB] {
            Downloader().Cancel();
            if (UIOverlay* o = UIOverlay::Existing(); o && o->Loading) o->Loading->FadeOut();
            Show(name, Content(name), finishedCB);
        });
    }
    Downloader().Start(
        name,
        [](float p) {
            // The overlay is looked up again in each callback, since the one seen at the start may
            // be gone by then. The percentage is cut, not rounded: 0.427 shows as 42%.
            if (UIOverlay* o = UIOverlay::Existing(); o && o->Loading)
                o->Loading->ShowProgress(std::to_string(static_cast<int>(p * 100)) + "%", 1, 1, p);
        },
        [name, finishedCB](bool ok, const std::string& message) {
            if (UIOverlay* o = UIOverlay::Existing(); o && o->Loading) o->Loading->FadeOut();
            if (ok) {
                if (finishedCB) finishedCB();
                return;
            }
            Show(name, Extension::LocString("_download_aa_faield") + message, finishedCB);
        });
}

// Makes this dialog the handler behind ModelDownloadServices, so code that needs models can ask
// for them without including the UI.
void DownloadAppAssetsDialog::Install() { Data::ModelDownloadServices::Get().Open = &DownloadAppAssetsDialog::Open; }

} // namespace Quorvel::UI
