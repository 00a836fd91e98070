/*
 * Packs a project folder into a temporary zip, sends it to the object store and shows the zip's
 * key as a QR code. Activate notes the project, then showPanel packs it, opens the panel and calls
 * RefreshState, which picks the visible widgets by looking for the QR file in the project folder.
 * A finished upload writes that file and calls RefreshState again, and that is how the panel turns
 * from the upload view to the code view. Later callbacks reach the panel through a Handle, since
 * it may be gone by then, and Deactivate drops the texture, the zip and a running upload.
 */
#include "ui/account/UIProjectShare.h"

#include "account/MainThread.h"
#include "account/store/OSSManager.h"
#include "account/store/ShareQR.h"
#include "core/Extension.h"
#include "core/Env.h"
#include "core/NumberFormat.h"
#include "core/PlayerConfig.h"
#include "engine/app/Redraw.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Templates.h"
#include "engine/ui/UiFind.h"
#include "project/FileManager.h"
#include "project/ProjectArchive.h"
#include "ui/account/AccountBuild.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIPopup.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace Quorvel::UI {
namespace {

namespace fs = std::filesystem;
using Account::OSSManager;
using Account::OSSResult;
using Account::ShareQR;

// Instance builds a new panel whenever this handle no longer resolves to one.
Engine::Handle<UIProjectShare> s_share;

void show(Engine::SceneObject* o, bool on) {
    if (o) o->SetActive(on);
}
void show(Engine::UI::Graphic* g, bool on) {
    if (g) g->Owner()->SetActive(on);
}

// Picks the folder for the saved picture: the chosen export location, else HOME, else the
// persistent data path. getenv gives null for an unset HOME, and a std::string must not be built
// from null, hence the test.
std::string savedCodeFolder() {
    const std::string chosen = PlayerConfig::ExportLocation();
    if (!chosen.empty()) return chosen;
    const char* home = std::getenv("HOME");
    return home ? home : Engine::Platform::PersistentDataPath();
}

} // namespace

// Returns null when there is no overlay or the template cannot be made, so callers must check. A
// new panel starts hidden; showPanel turns it on.
UIProjectShare* UIProjectShare::Instance() {
    if (UIProjectShare* s = s_share.Get()) return s;
    UIOverlay* overlay = UIOverlay::Instance();
    if (!overlay) return nullptr;
    Engine::SceneObject* o = Engine::Templates::Instantiate(Template, overlay->Owner());
    if (!o) return nullptr;
    o->SetActive(false);
    s_share = Engine::Handle<UIProjectShare>(o->GetComponent<UIProjectShare>());
    return s_share.Get();
}

void UIProjectShare::OnCreated() {
    Widget::OnCreated();
    Engine::SceneObject* root = Owner();
    Title = Engine::UI::FindComponent<Engine::UI::Label>(root, "Header/Label");
    ShareText = Engine::UI::FindComponent<Engine::UI::Label>(root, "Body/UploadObj/ShareText");
    ExpirationText = Engine::UI::FindComponent<Engine::UI::Label>(root, "Body/ExpirationText");
    QRText = Engine::UI::FindComponent<Engine::UI::Label>(root, "Body/QRText");
    ShareBkg = Engine::UI::FindComponent<Engine::UI::Image>(root, "Body/UploadObj/ShareBkg");
    ShareFill = Engine::UI::FindComponent<Engine::UI::Image>(root, "Body/UploadObj/ShareBkg/ShareFill");
    QRCode = Engine::UI::FindComponent<Engine::UI::RawImage>(root, "Body/QRCode");
    SaveObj = root->FindChild("Body/SaveObj");
    UploadObj = root->FindChild("Body/UploadObj");
    Info = root->FindChild("Body/Info");
}

void UIProjectShare::Activate(const std::string& folder, const std::string& projectName) {
    folder_ = folder;
    while (!folder_.empty() && (folder_.back() == '/' || folder_.back() == '\\')) folder_.pop_back();
    name_ = projectName;
    // The trailing slashes have to be gone before this cut: a folder ending in a 36-character GUID
    // and "/" would otherwise give 35 of its characters plus the slash. A path shorter than 36
    // characters is used whole. The result names both the zip and the store key.
    guid_ = folder_.size() >= 36 ? folder_.substr(folder_.size() - 36) : folder_;
    uploading_ = false;
    if (QRText) QRText->SetText(name_);
    UIOverlay* overlay = UIOverlay::Instance();
    auto open = [h = Engine::Handle<UIProjectShare>(this)] {
        if (UIProjectShare* s = h.Get()) s->showPanel();
    };
    // With a loading screen the opening, and so the packing, is handed to it; without one it runs
    // at once.
    if (overlay && overlay->Loading) overlay->Loading->Load(open, 0.9f, true, ELoadAnim::Circle, 0.25f);
    else open();
}

// Prepare comes first because it sets zipSize_, which the title and the size check in RefreshState
// read. A zip of 5767168 bytes puts "(5.5M)" after the project name.
void UIProjectShare::showPanel() {
    zipFile_ = Prepare();
    Owner()->SetActive(true);
    Rect()->SetAsLastSibling();
    ModalStack::Push(this, [h = Engine::Handle<UIProjectShare>(this)] {
        if (UIProjectShare* s = h.Get()) s->Deactivate();
    });
    if (Title) Title->SetText(name_ + "(" + FormatFixed(static_cast<float>(zipSize_ / 1024.0 / 1024.0), 1) + "M)");
    RefreshState(true);
}

// Packs the project to <guid>.zip in the temporary cache folder. The path is returned even when
// packing fails, and zipSize_ is then 0.
std::string UIProjectShare::Prepare() {
    const std::string zip = (fs::path(Engine::Platform::TemporaryCachePath()) / (guid_ + ".zip")).string();
    Project::FileManager::Main().AddTempFiles(zip);
    std::error_code ec;
    zipSize_ = 0;
    if (Project::ProjectArchive::Pack(folder_, zip)) zipSize_ = static_cast<long long>(fs::file_size(zip, ec));
    return zip;
}

// Hides every switchable part first, so each branch below only has to show its own. The QR file in
// the project folder is what marks a project as shared, so it decides between the code view and
// the upload view.
void UIProjectShare::RefreshState(bool checkExpiration) {
    show(QRCode, false);
    show(ExpirationText, false);
    show(SaveObj, false);
    show(UploadObj, false);
    show(Info, false);
    const std::string problem = OSSManager::ConfigurationProblem();
    std::error_code ec;
    if (fs::exists(fs::path(folder_) / Env::ProjQRFile, ec)) {
        ShowQRTexture(guid_);
        show(SaveObj, true);
        // The number is taken even when no check follows, so an answer still under way from an
        // earlier check cannot overwrite the full term shown after a fresh upload.
        const int asked = ++expiryAsked_;
        if (!checkExpiration) return showDaysLeft(OSSManager::ExpiryDays);
        // A store that is slow or silent must not hold the window: asked on a worker. Without an
        // answer (no object any more) the code and the save button stay, with no days.
        std::thread([h = Engine::Handle<UIProjectShare>(this), key = guid_ + ".zip", asked] {
            // Runs on the worker thread, so it uses only the captured copies and leaves the panel
            // alone.
            std::chrono::system_clock::time_point expiration;
            const bool exists = OSSManager::Instance().CheckExpiration(key, expiration);
            Account::PostToMain([h, exists, expiration, asked] {
                UIProjectShare* panel = h.Get();
                // Back on the main thread, the handle can be resolved. The answer is dropped if
                // the panel is gone, was closed or refreshed since, or the object does not exist.
                if (!panel || panel->expiryAsked_ != asked || !exists) return;
                const long long days = OSSManager::DaysLeft(expiration, OSSManager::Now());
                panel->showDaysLeft(days < 0 ? 20 : days);
            });
        }).detach();
        return;
    }
    show(UploadObj, true);
    // A full bar serves as the background of the start label until ShowProgress sets it to the
    // real share.
    if (ShareFill) ShareFill->fillAmount = 1.0f;
    if (ShareText) ShareText->SetText(Extension::LocString("_share_start_upload"));
    show(Info, true);
    // The size is tested before the store's settings, so an oversized project gets the size notice
    // even when settings are missing too. Both notices use ExpirationText and take the upload
    // button away.
    if (static_cast<unsigned long long>(zipSize_) > OSSManager::MaxUploadBytes()) {
        show(ExpirationText, true);
        ExpirationText->SetText(Extension::LocString("_share_too_large") +
                                std::to_string(OSSManager::MaxUploadBytes() / (1024 * 1024)));
        show(UploadObj, false);
    } else if (!problem.empty()) {
        // Without the store's settings the upload cannot work: say so instead of failing later.
        show(ExpirationText, true);
        ExpirationText->SetText(problem);
        show(UploadObj, false);
    }
}

// Starts one upload at a time: uploading_ turns further calls away until the result arrives or the
// panel closes.
void UIProjectShare::Upload() {
    if (uploading_) return;
    uploading_ = true;
    ShowProgress(0, "");
    Engine::Handle<UIProjectShare> h(this);
    OSSManager::Instance().UploadProject(
        zipFile_, guid_ + ".zip",
        [h](OSSResult result) {
            UIProjectShare* s = h.Get();
            if (!s) return;
            if (result == OSSResult::Succeed) {
                s->ShowProgress(1, Extension::LocString("_share_uploaded"));
                // The order matters: ShowQRTexture fills qrPixels_, WritePng stores them as the QR
                // file, and RefreshState then finds that file and shows the code view.
                s->ShowQRTexture(s->guid_);
                ShareQR::WritePng((fs::path(s->folder_) / Env::ProjQRFile).string(), QR_SIZE, QR_SIZE, s->qrPixels_);
                s->RefreshState(false);
            } else {
                // RefreshState puts the start text back on the label, so the failure message has
                // to be set after it.
                s->RefreshState(false);
                s->ShowProgress(1, Extension::LocString("_share_upload_failed"));
            }
            s->uploading_ = false;
        },
        [h](float p) {
            if (UIProjectShare* s = h.Get()) s->ShowProgress(p, "");
        });
}

// A non-empty info replaces the percentage: 0.374 with no info reads "37%". The bar's fill is held
// to 0..1.
void UIProjectShare::ShowProgress(float p, const std::string& info) {
    const std::string text = info.empty() ? std::to_string(static_cast<int>(std::lround(p * 100))) + "%" : info;
    if (ShareText) ShareText->SetText(text);
    if (ShareFill) ShareFill->fillAmount = std::clamp(p, 0.0f, 1.0f);
}

// Encodes the store key, not a web address. The pixels stay in qrPixels_ for Upload and Save to
// write out, and the texture is reused until Deactivate drops it.
void UIProjectShare::ShowQRTexture(const std::string& guid) {
    show(QRCode, true);
    qrPixels_ = ShareQR::Encode(guid + ".zip", QR_SIZE, QR_SIZE);
    if (qrPixels_.empty()) return;
    if (!qrTexture_) qrTexture_ = Engine::Texture2D::Create(QR_SIZE, QR_SIZE);
    // The texture's rows run bottom first, as GL samples them.
    auto& data = qrTexture_->RawData();
    // Four bytes a pixel make 1200 bytes a row. Picture row 0 goes to texture row 299, at byte
    // 358800, and row 299 goes to the start.
    const size_t stride = static_cast<size_t>(QR_SIZE) * 4;
    for (int y = 0; y < QR_SIZE; ++y)
        std::copy_n(&qrPixels_[static_cast<size_t>(y) * stride], stride,
                    &data[static_cast<size_t>(QR_SIZE - 1 - y) * stride]);
    qrTexture_->Apply();
    if (QRCode) {
        QRCode->texture = qrTexture_;
        Engine::Redraw::Request();
    }
}

// Writes the pixels already on show and encodes only when there are none. The toast names the full
// path on success and on failure.
void UIProjectShare::Save() {
    if (qrPixels_.empty()) ShowQRTexture(guid_);
    const fs::path file = fs::path(savedCodeFolder()) / "qrcode.png";
    const bool ok = ShareQR::WritePng(file.string(), QR_SIZE, QR_SIZE, qrPixels_);
    if (UIPopup* popup = UIPopup::Instance())
        popup->ShowToast(Extension::LocString(ok ? "_share_saved" : "_share_not_saved") + file.string(), 3);
}

void UIProjectShare::showDaysLeft(long long days) {
    show(ExpirationText, true);
    ExpirationText->SetText(Extension::LocString("_share_days_left") + std::to_string(days));
}

void UIProjectShare::Deactivate() {
    // Makes an expiry answer still on its way fail its comparison, so it cannot change the closed
    // panel.
    ++expiryAsked_;
    ModalStack::Remove(this);
    Owner()->SetActive(false);
    // The image holds a share of the texture, so both references are let go for its memory to be
    // freed.
    if (QRCode) QRCode->texture = nullptr;
    qrTexture_.reset();
    std::error_code ec;
    if (!zipFile_.empty()) fs::remove(zipFile_, ec);
    if (uploading_) OSSManager::Instance().CancelThread();
    uploading_ = false;
}

} // namespace Quorvel::UI
