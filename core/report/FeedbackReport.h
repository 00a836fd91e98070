#pragma once
// What a feedback report holds, from what the user gave: the summary from the description and the
// contact, the screenshot, the logs of the two most recently saved projects (only when the user
// lets them go), the platform dimension and the fields. Also the support mail link.
#include "core/report/UserReport.h"

#include <string>

namespace Quorvel {

class FeedbackReport {
public:
    struct Input {
        std::string Description;
        std::string Contact;
        std::string ScreenshotPng; // PNG bytes, empty for none
        bool AttachLogs = false;
        std::string ProjectsDir;
        std::string Summary; // when set, the summary as it is; else made from the description and contact
    };
    // A log longer than this goes with its last part only.
    static constexpr size_t MaxLogBytes = 2u << 20;

    // The first min(length - 1, 10) characters of the description, then "(" + contact + ")".
    static std::string Summary(const std::string& description, const std::string& contact);
    // "[" + the app version + "]" + the whole description (the second layer's form, which has no contact).
    static std::string VersionedSummary(const std::string& description);
    // "applog1.txt" and "applog2.txt": the logs beside the newest and the second newest project
    // file under `projectsDir`; a missing log is skipped and its number not reused.
    static void AttachLogs(UserReport& report, const std::string& projectsDir);
    // Fills `report` in the service's order: screenshot, logs, "Platform.Version", summary, the
    // "Quorvel" dimension, the "Quorvel" field, "Description".
    static void Fill(UserReport& report, const Input& input);
    // "" for an address that is not a plain one. Otherwise "mailto:" + address + "?subject=" + E(subject) + "&body=" +
    // E("\r\n" + body), where E escapes every byte but unreserved ones (a space is "%20"), so "&" or "#" in the body
    // stay text.
    static std::string MailLink(const std::string& address, const std::string& subject, const std::string& body);
    // The support address (setting "support_email"); "" when unset.
    static std::string SupportEmail();
    // The messenger chat link for a support number: the setting "qq_chat_link" with "{0}" replaced
    // by the number; "" when either is unset or the number is not all digits.
    static std::string ChatLink(const std::string& number);
    // The subject: "Quorvel <version> (<device>/<system>)".
    static std::string MailSubject();
    static std::string Escape(const std::string& text);
};

} // namespace Quorvel
