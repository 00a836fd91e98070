#pragma once
// The feedback page: the user describes a problem, may add a screenshot and a contact, chooses
// whether the logs of the latest projects go along, and sends it as a user report; or writes an
// e-mail to support, or opens the FAQ (the QQ support chat in the Chinese interface).
#include "ui/kit/FeedbackScreenshot.h"
#include "core/report/UserReportClient.h"
#include "ui/kit/Widget.h"

#include <memory>
#include <string>

namespace Engine::UI {
class Image;
class InputField;
class Label;
class RawImage;
class Toggle;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIFeedback : public Widget {
public:
    Engine::UI::RawImage* ScreenshotImage = nullptr;
    Engine::SceneObject* CloseIcon = nullptr;
    Engine::SceneObject* PickIcon = nullptr;
    Engine::UI::InputField* DescriptionInput = nullptr;
    Engine::UI::InputField* ContactInput = nullptr;
    Engine::UI::Toggle* UploadLog = nullptr;
    Engine::UI::Image* SubmitButton = nullptr;
    Engine::SceneObject* QQ = nullptr;
    Engine::SceneObject* Email = nullptr;
    Engine::SceneObject* FAQ = nullptr;

    // Opens the page (made on first use over every canvas); the one call other screens make.
    static UIFeedback* Open();
    static UIFeedback* Existing();

    bool Shown() const;
    void Activate();
    void Deactivate();
    void RefreshScreenshotIcon();
    void RefreshSubmitIcon();
    void OnPickScreenshot();
    // Takes the image at `path` (longer side at most 512) as the screenshot; false when it is none.
    bool SetScreenshot(const std::string& path);
    bool HasScreenshot() const { return static_cast<bool>(screenshot_); }
    void OnSubmit();
    void _Submit();
    // Neither needs the page: the second layer's feedback view calls them too.
    static void OnOpenEmail(const std::string& content);
    static void OnQQContact();
    void OnFAQ();
    bool Reporting() const { return isReporting_; }
    UserReportClient& Client() { return client_; }

    void Update() override;
    void OnCreated() override;
    void OnDestroy() override;

private:
    void answered(bool ok);
    void closeAfterReport();

    FeedbackScreenshot screenshot_;
    UserReportClient client_;
    bool isReporting_ = false;
    bool pinged_ = false;
};

} // namespace Quorvel::UI
