#pragma once
// The sign-in page of the account panel: a verification code sent to a phone number or an
// e-mail address signs in, binds that address to the signed-in account, or verifies the user
// before the account is deleted. The messenger sign-ins belong to the phone builds; a desktop
// build says so.
#include "account/web/Protocol.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "ui/kit/Widget.h"

#include <string>

namespace Quorvel::Web {

class UILogin : public UI::Widget {
public:
    enum class EMode : int { Phone = 0, Email = 1, Login = 2 };
    enum class EType : int { Login = 0, Bind = 1, Delete = 2 };

    Engine::UI::InputField* PhoneInput = nullptr;
    Engine::UI::InputField* EmailInput = nullptr;
    Engine::UI::InputField* VerificationCode = nullptr;
    Engine::SceneObject* Tags = nullptr;
    Engine::UI::Image* TagPhone = nullptr;
    Engine::UI::Image* TagEmail = nullptr;
    Engine::UI::Label* VerifyWait = nullptr;
    Engine::UI::Image* SendBkg = nullptr;
    Engine::UI::Image* LoginBkg = nullptr;
    Engine::UI::Label* BtnText = nullptr;
    Engine::UI::Label* Title = nullptr;
    Engine::SceneObject* OtherLoginMethod = nullptr;
    glm::vec4 Color1{0.2f, 0.56f, 1.0f, 1.0f};
    glm::vec4 Color2{0.0f, 168 / 255.0f, 98 / 255.0f, 1.0f};

    void Activate(EMode mode, EType type);
    void Deactivate();
    bool Shown() const;
    void OnSelectTag(const std::string& tag);
    void OnSendVerifyCode();
    void OnLogin();
    void OnWXLogin();
    void OnQQLogin();
    void LoginWX(const std::string& code);
    void LoginQQ(const std::string& openid, const std::string& nickname);

    static bool IsValidPhoneNumber(const std::string& text);
    static bool IsValidEmail(const std::string& text);

    EMode Mode() const { return mode_; }
    EType Type() const { return type_; }
    float WaitTime() const { return waitTime_; }
    const std::string& LastTag() const { return lastTag_; }

    void OnCreated() override;
    void Update() override;

private:
    // Signs in with a messenger's answer and, signed in, shows the account page.
    void signIn(const Protocol::LoginReq& req);
    bool usesPhone() const;
    std::string address() const;
    float waitTime_ = -1;
    EMode mode_ = EMode::Login;
    EType type_ = EType::Login;
    std::string lastTag_;
};

} // namespace Quorvel::Web
