#pragma once
// What the account and cloud services ask of the screens above them: the popup dialog and toast
// that show a server's message, the overlay's error dialog, and the project library's refresh.
// Installed by the account screens; tests install their own.
#include <functional>
#include <string>

namespace Quorvel::Account {

struct AccountHooks {
    std::function<void(const std::string& title, const std::string& text)> ShowDlg;
    std::function<void(const std::string& text, float seconds)> ShowToast;
    // The overlay's error dialog; texts are localisation keys or plain text.
    std::function<void(const std::string& title, const std::string& text, const std::string& button)> ShowError;
    std::function<void()> RefreshProjects;
    static AccountHooks& Get();
    static void Reset();
};

} // namespace Quorvel::Account
