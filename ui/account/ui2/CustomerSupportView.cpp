#include "ui/account/ui2/CustomerSupportView.h"

#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiControls.h"
#include "ui/account/AccountBuild.h"
#include "ui/account/ui2/UIDocument.h"

#include <ctime>
#include <random>

namespace Quorvel::UI2 {
namespace {

using Engine::SceneObject;
using namespace UI::AccountBuild;

std::string now(const char* format) {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &local);
    return buf;
}

void BuildCustomerSupport(SceneObject& root) {
    Engine::UI::RectOf(&root)->StretchToParent();
    root.AddComponent<Engine::UI::Image>()->color = {0.1f, 0.1f, 0.11f, 1};
    auto* header = Engine::UI::UiControls::CreateImage(&root, "Header", {0.2f, 0.2f, 0.22f, 1});
    Place(header->Owner(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 56});
    Text(header->Owner(), "Title", kTitleSize, Engine::UI::HAlign::Center, {0, -10}, {400, 36}, true)
        ->SetText("在线客服");
    auto* loading = Engine::UI::UiControls::CreateImage(&root, "Loading", glm::vec4(1.0f));
    loading->SetIcon("SVG/loading");
    loading->raycastTarget = false;
    Place(loading->Owner(), {1, 1}, {1, 1}, {1, 1}, {-12, -12}, {32, 32});
    SceneObject* list = Engine::UI::CreateUiObject("ChatList", &root);
    Place(list, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -28}, {-20, -76});
    root.AddComponent<UIDocument>();
    root.AddComponent<CustomerSupportView>();
}

} // namespace

void RegisterCustomerSupportTemplate() {
    Engine::Templates::Register(CustomerSupportView::Template, BuildCustomerSupport);
}

void CustomerSupportView::Start() {
    UIDocument* doc = Owner()->GetComponent<UIDocument>();
    if (!doc) return;
    doc->Bind();
    header_ = doc->RegisterClick("Header", [](const UIDocument::ClickEvent&) { Engine::Log::Error("1222"); });
    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> number(0, 99);
    entries_.clear();
    for (int i = 0; i < 15; ++i) {
        ChatData d;
        if (i == 2 || i == 5) {
            d.Chater = ChatData::EChater::Supporter;
            d.Content = "您好，我是Quorvel客服，请问有什么可以帮您？下面的教程也许有用：";
            for (int k = 0; k < 5; ++k)
                d.AttachmentList.push_back(
                    {ChatAttachment::EType::Link, "https://example.org/help/" + std::to_string(k + 1)});
            d.Time = now("%Y/%m/%d %H:%M:%S");
        } else {
            d.Content = "test" + std::to_string(number(rng));
            d.Time = now("%Y/%m/%d/ %H:%M:%S");
        }
        entries_.push_back(std::move(d));
    }
    bindRows();
    transitionEnd_ = doc->RegisterTransitionEnd("Loading", [doc] {
        doc->RemoveFromClassList("Loading", "loading_animation");
        doc->Schedule([doc] { doc->AddToClassList("Loading", "loading_animation"); }, 0);
    });
    doc->Schedule([doc] { doc->AddToClassList("Loading", "loading_animation"); }, 100);
}

void CustomerSupportView::bindRows() {
    SceneObject* list = Owner()->FindChild("ChatList");
    if (!list) return;
    float y = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const ChatData& d = entries_[i];
        SceneObject* row = Engine::UI::CreateUiObject("ChatEntry" + std::to_string(i), list);
        const float height = RowHeight * static_cast<float>(1 + d.AttachmentList.size());
        Place(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, -y}, {0, height - 4});
        auto* container = Engine::UI::UiControls::CreateImage(row, "ChatEntryContainer",
                                                              d.Chater == ChatData::EChater::Supporter
                                                                  ? glm::vec4(0.5f, 0.5f, 0.5f, 1)
                                                                  : glm::vec4(0.15f, 0.15f, 0.15f, 0.3f));
        Engine::UI::RectOf(container->Owner())->StretchToParent();
        Text(row, "Content", kTextSize, Engine::UI::HAlign::Left, {0, -8}, {700, 28})->SetText(d.Content);
        Text(row, "Time", kSmallSize, Engine::UI::HAlign::Right, {300, -10}, {300, 24})->SetText(d.Time);
        SceneObject* attachments = Engine::UI::CreateUiObject("Attachment", row);
        attachments->SetActive(!d.AttachmentList.empty());
        Place(attachments, {0, 1}, {1, 1}, {0.5f, 1}, {0, -RowHeight}, {0, RowHeight * d.AttachmentList.size()});
        for (size_t k = 0; k < d.AttachmentList.size(); ++k)
            Text(attachments, "Link", kSmallSize, Engine::UI::HAlign::Left, {0, -RowHeight * k}, {700, RowHeight})
                ->SetText(d.AttachmentList[k].Link);
        y += height;
    }
}

void CustomerSupportView::OnDisable() {
    if (UIDocument* doc = Owner()->GetComponent<UIDocument>()) {
        doc->UnregisterClick(header_);
        doc->UnregisterTransitionEnd(transitionEnd_);
    }
    header_ = transitionEnd_ = 0;
}

} // namespace Quorvel::UI2
