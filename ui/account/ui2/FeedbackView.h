#pragma once
// The second layer's feedback view: a description, an optional screenshot and the switch that lets
// the logs of the latest projects go along, sent as a user report; or an e-mail to support, the FAQ
// page and, in the Chinese document, the QQ support chat and the change log. The Chinese interface
// uses its own document, every other language the English one; both are built on first use.
#include "ui/kit/FeedbackScreenshot.h"
#include "core/report/UserReportClient.h"
#include "ui/account/ui2/UIManager.h"

#include <memory>
#include <string>

namespace Quorvel::UI2 {

class FeedbackView : public View {
public:
    static constexpr const char* DocCN = "UI2/FeedbackCN";
    static constexpr const char* DocEN = "UI2/FeedbackEN";
    // The views the frames before a first opening are spent behind the busy indicator.
    static constexpr int FirstOpenDelayFrames = 30;

    void Open();
    void Close();

    // The document shown (the one of the interface language), none before the first build.
    UIDocument* Doc() const { return document_; }
    std::string Description() const;
    void SetDescription(const std::string& text);
    bool UploadLog() const;
    void SetUploadLog(bool on);
    // Takes the image at `path` (longer side at most 512) as the screenshot; false when it is none.
    bool SetScreenshot(const std::string& path);
    bool HasScreenshot() const { return static_cast<bool>(screenshot_); }
    bool Reporting() const { return isReporting_; }
    UserReportClient& Client() { return client_; }

    void RefreshSubmitButton();
    void RefreshScreenshotIcon();
    void OnScreenshot();
    void OnSubmit();
    void _Submit();
    void OnMail();
    void OnQQContact();
    void OnFAQ();
    void OnChangeLog();

    void Update() override;

    static void RegisterTemplates();

private:
    void _Open();
    void answered(bool ok);
    UIDocument* document(bool chinese);

    UIDocument* document_ = nullptr;
    std::vector<int> clicks_;
    UI::FeedbackScreenshot screenshot_;
    UserReportClient client_;
    bool isReporting_ = false;
    bool firstTime_ = true;
    bool pinged_ = false;
};

} // namespace Quorvel::UI2
