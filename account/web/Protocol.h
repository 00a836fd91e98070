#pragma once
// The account server's wire format: every call is a POST of {"AppVer", "Token"} whose token is a
// signed JWT carrying {"data": request}; the reply is a JSON object with a `Result` word.
// Request members left unset travel as JSON null; reply members are read by name, unknown ones
// ignored, missing ones left empty or zero.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel::Web::Protocol {

using Json = nlohmann::ordered_json;
using Text = std::optional<std::string>; // null until set

struct WebReq {
    std::string AppVer;
    std::string Token;
    Json ToJson() const { return Json{{"AppVer", AppVer}, {"Token", Token}}; }
};

struct Credential {
    Text UID, IssueTime;
};

class Req {
public:
    Req();
    virtual ~Req() = default;
    std::string AppVersion;
    std::string Platform;

    // The envelope: the request signed with the account server's key.
    virtual WebReq BuildReq() const;
    virtual std::string API() const { return ""; }
    // The request object as it travels inside the token.
    Json ToJson() const;

protected:
    virtual void WriteOwn(Json& j) const {}
};

#define QV_WEB_REQ(Name, Path)                   \
    std::string API() const override;            \
    static constexpr const char* ApiPath = Path; \
                                                 \
protected:                                       \
    void WriteOwn(Json& j) const override;       \
                                                 \
public:

class QueryReq : public Req {
public:
    QV_WEB_REQ(QueryReq, "/web/query.php")
    Text DeviceID;
    std::optional<Credential> Credential_; // written as "Credential"; null without a sign-in
};

class LoginReq : public Req {
public:
    LoginReq(); // fills the device members
    QV_WEB_REQ(LoginReq, "/web/login.php")
    Text Address, WXCode, QQID, QQNickName, VerifyCode, DeviceID, DeviceModel, DeviceOS, SystemLanguage, UID;
};

class SendVerifyCodeReq : public Req {
public:
    QV_WEB_REQ(SendVerifyCodeReq, "/web/send_verify_code.php")
    Text Type, Phone, Mail;
};

class BindReq : public Req {
public:
    QV_WEB_REQ(BindReq, "/web/bind.php")
    Text UID, Address, WXCode, QQID, QQNickName, VerifyCode;
};

class DeBindReq : public Req {
public:
    QV_WEB_REQ(DeBindReq, "/web/debind.php")
    Text UID, Method;
};

class DeleteAccountReq : public Req {
public:
    QV_WEB_REQ(DeleteAccountReq, "/web/delete_account.php")
    Text UID, Address, VerifyCode, WXCode, QQID;
};

class QueryDeviceReq : public Req {
public:
    QV_WEB_REQ(QueryDeviceReq, "/web/query_device.php")
    Text UID;
};

class DeleteDeviceReq : public Req {
public:
    QV_WEB_REQ(DeleteDeviceReq, "/web/delete_device.php")
    Text UID, DeviceID;
};
#undef QV_WEB_REQ

class Res {
public:
    virtual ~Res() = default;
    std::string Result;
    std::string Response;

    // Reads the members by name; throws on a body that is not a JSON object.
    void Parse(const std::string& body);
    virtual void OnPostProcess() {}

    // The result word: the text before the first ":" (all of it without one), so a reply
    // "NotSuccess" is no success.
    std::string Word() const { return Result.substr(0, Result.find(':')); }
    bool Success() const { return Word() == "Success"; }
    bool Failed() const { return Word() == "Failed"; }
    bool IsLogin() const { return Result == "Login"; } // the exact word only
    bool IsHome() const { return Word() == "Home"; }
    bool IsLowVersion() const { return Word() == "LowVersion"; }
    // The text between the first ":" and the next one (or the end), without control characters;
    // "" without a ":".
    std::string Msg() const;
    // Shows Msg in the popup dialog "提示" (dlg) or as a 2-second toast; nothing without a ":".
    void ShowMessage(bool dlg) const;

protected:
    virtual void ReadOwn(const Json& j) {}
};

class QueryRes : public Res {
public:
    std::string FailedInfo;

protected:
    void ReadOwn(const Json& j) override;
};

class LoginRes : public Res {
public:
    std::string UID;
    std::int64_t IssueTime = 0;
    std::string Phone, Email, WXID, QQID, WXNickName, QQNickName, RegisterMethod;
    std::int64_t RegisterDate = 0;
    // Stores the ten members in the account data, then raises its change event.
    void OnPostProcess() override;

protected:
    void ReadOwn(const Json& j) override;
};

class SendVerifyCodeRes : public Res {};
class DeBindRes : public Res {};
class DeleteAccountRes : public Res {};

class BindRes : public Res {
public:
    std::string ID, NickName;

protected:
    void ReadOwn(const Json& j) override;
};

struct DeviceItem {
    std::string ID, Model, LastLoginDate;
};

class QueryDeviceRes : public Res {
public:
    std::vector<DeviceItem> Devices;
    bool HasDevices = false; // the reply carried a list

protected:
    void ReadOwn(const Json& j) override;
};

// The running platform's name as the account server knows it.
std::string PlatformName();
// Unix seconds as local time "yyyy-MM-dd HH:mm:ss".
std::string LocalTimeText(std::int64_t unixSeconds);

} // namespace Quorvel::Web::Protocol
