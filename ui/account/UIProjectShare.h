#pragma once
// The share panel of the overlay canvas: a project's archive goes to the object store and the
// panel shows the QR code of its key, the days left, and a button that saves the code's picture.
// A project shared before (its folder holds "qr.png") opens on its code; one not shared yet on
// the upload button and its bar, or on the size-limit notice.
#include "engine/gpu/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/kit/Widget.h"

#include <memory>
#include <string>

namespace Quorvel::UI {

class UIProjectShare : public Widget {
public:
    static constexpr const char* Template = "Prefab/UI/Account/ProjectShare";
    static constexpr int QR_SIZE = 300;
    static constexpr int LOGO_SIZE = 64;

    // The panel under the overlay canvas, made on first use.
    static UIProjectShare* Instance();

    Engine::UI::Label* Title = nullptr;
    Engine::UI::Label* ShareText = nullptr;
    Engine::UI::Label* ExpirationText = nullptr;
    Engine::UI::Label* QRText = nullptr;
    Engine::UI::Image* ShareFill = nullptr;
    Engine::UI::Image* ShareBkg = nullptr;
    Engine::UI::RawImage* QRCode = nullptr;
    Engine::SceneObject* SaveObj = nullptr;
    Engine::SceneObject* UploadObj = nullptr;
    Engine::SceneObject* Info = nullptr;

    // Opens the panel for the project in `folder` (its last 36 characters are the GUID).
    void Activate(const std::string& folder, const std::string& projectName);
    void Deactivate();
    void Upload();
    void Save();
    // With `checkExpiration` the store is asked on a worker, and the days left show when it answers.
    void RefreshState(bool checkExpiration);
    void ShowProgress(float p, const std::string& info);
    void ShowQRTexture(const std::string& guid);
    std::string Prepare();

    bool Uploading() const { return uploading_; }
    const std::string& Guid() const { return guid_; }
    const std::string& Folder() const { return folder_; }
    long long ZipSize() const { return zipSize_; }

    void OnCreated() override;

private:
    void showPanel();
    void showDaysLeft(long long days);
    std::string folder_, name_, guid_, zipFile_;
    // Moves on with each expiry check asked and each closing: an answer to an older one is dropped.
    int expiryAsked_ = 0;
    long long zipSize_ = 0;
    bool uploading_ = false;
    std::shared_ptr<Engine::Texture2D> qrTexture_;
    std::vector<unsigned char> qrPixels_;
};

} // namespace Quorvel::UI
