#pragma once
// The signed-in account's fields, each kept in the settings store under a "Web_" key so that a
// sign-in survives restarts; the class keeps no copy. Signed in exactly when UID is not empty.
#include <cstdint>
#include <functional>
#include <string>

namespace Quorvel {

class WebData {
public:
    static std::string UID();
    static void SetUID(const std::string& v);
    static std::int64_t IssueTime();
    static void SetIssueTime(std::int64_t v);
    static std::string Phone();
    static void SetPhone(const std::string& v);
    static std::string Email();
    static void SetEmail(const std::string& v);
    static std::string WXID();
    static void SetWXID(const std::string& v);
    static std::string WXNickName();
    static void SetWXNickName(const std::string& v);
    static std::string QQID();
    static void SetQQID(const std::string& v);
    static std::string QQNickName();
    static void SetQQNickName(const std::string& v);
    static std::string RegisterMethod();
    static void SetRegisterMethod(const std::string& v);
    static std::int64_t RegisterDate();
    static void SetRegisterDate(std::int64_t v);

    // Raised after a sign-in reply stored new values. Handlers are kept by id.
    static int AddDataChanged(std::function<void()> handler);
    static void RemoveDataChanged(int id);
    static void OnDataChanged();

    // Whether this platform offers the account system.
    static bool UseNewAccountSystem();
};

} // namespace Quorvel
