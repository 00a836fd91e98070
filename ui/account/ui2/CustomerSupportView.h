#pragma once
// A prototype support-chat page of the second layer, built but opened by nothing: a list of
// fifteen sample entries (customer questions and supporter answers with link attachments), a
// header and a loading circle.
#include "engine/scene/Component.h"

#include <string>
#include <vector>

namespace Quorvel::UI2 {

struct ChatAttachment {
    enum class EType : int { Link = 0, Video = 1, Image = 2, Text = 3 };
    EType Type = EType::Link;
    std::string Link;
};

struct ChatData {
    enum class EChater : int { Customer = 0, Supporter = 1 };
    EChater Chater = EChater::Customer;
    std::string Content, Time;
    std::vector<ChatAttachment> AttachmentList;
};

class CustomerSupportView : public Engine::Behaviour {
public:
    static constexpr const char* Template = "UI2/CustomerSupport";
    static constexpr float RowHeight = 45;

    const std::vector<ChatData>& Entries() const { return entries_; }

    void Start() override;
    void OnDisable() override;

private:
    void bindRows();
    std::vector<ChatData> entries_;
    int header_ = 0, transitionEnd_ = 0;
};

void RegisterCustomerSupportTemplate();

} // namespace Quorvel::UI2
