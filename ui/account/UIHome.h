#pragma once
// The account page: registration date and account, the four sign-in methods with their binding
// state, and the device page, sign-out and account deletion; the device page lists the devices
// signed in, the deletion page verifies the user before the account goes.
#include "account/web/Protocol.h"
#include "engine/ui/Label.h"
#include "ui/kit/Widget.h"

#include <array>
#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace Quorvel::Web {

class UIHome : public UI::Widget {
public:
    Engine::UI::Label* RegisterDate = nullptr;
    Engine::UI::Label* RegisterAccount = nullptr;
    std::array<Engine::UI::Label*, 4> BindItems{}; // phone, e-mail, WeChat, QQ
    Engine::SceneObject* DeviceMgr = nullptr;      // the device page
    Engine::SceneObject* DeviceContainer = nullptr;
    Engine::SceneObject* DeleteAccount = nullptr; // the deletion page

    void Activate();
    void Deactivate();
    bool Shown() const;
    void Refresh();
    void OnClickBindPhone();
    void OnClickBindEmail();
    void OnClickBindWX();
    void OnClickBindQQ();
    void OnClickDeviceManage();
    void OnClickLogOut();
    void OnClickDeleteAccount();
    void BindWX(const std::string& code);
    void BindQQ(const std::string& openid, const std::string& nickname);

    // The device page.
    void ActivateDevices(const std::vector<Protocol::DeviceItem>& devices);
    void DeactivateDevices();
    bool DevicesShown() const;
    const std::vector<Protocol::DeviceItem>& Devices() const { return devices_; }
    void OnClickDevice(size_t index);

    // The deletion page.
    void ActivateDelete();
    void DeactivateDelete();
    bool DeleteShown() const;
    bool InDeleteState() const;
    void OnConfirmDelete();
    void DeleteByPhone(const std::string& phone, const std::string& code);
    void DeleteByEmail(const std::string& email, const std::string& code);

    static std::string MaskPhone(const std::string& phone);

    void OnCreated() override;

private:
    void unbind(const std::string& method);
    // Sends a binding of the signed-in account; on success `keep` stores what the reply names and
    // the page is shown again with the toast `bound`.
    void bind(Protocol::BindReq req, const std::string& bound, std::function<void(const Protocol::BindRes&)> keep);
    // The shown bind rows take the first slots, one after another, and the buttons below them
    // move up by the slots the hidden rows leave.
    void stackRows();
    std::array<float, 4> rowSlots_{};
    std::vector<std::pair<Engine::SceneObject*, float>> below_; // a button and its place under four rows
    void deleteWith(Protocol::DeleteAccountReq req);
    std::vector<Protocol::DeviceItem> devices_;
};

} // namespace Quorvel::Web
