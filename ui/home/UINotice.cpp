/*
 * Shows a remote message in a dimmed box if its version and platform conditions fit this program.
 * Create builds the box hidden and registers it as the instance. Activate passes each message
 * through Applicable and shows what text is left, and the OK button hides the box again.
 */
#include "ui/home/UINotice.h"

#include "core/Env.h"
#include "engine/base/Text.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/Version.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/MarkdownText.h"
#include "ui/kit/MarkdownFont.h"
#include "engine/ui/RectTransform.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/ShellWidgets.h"

#include <algorithm>
#include <cctype>

namespace Quorvel::UI {

using namespace Engine::UI;

namespace {
UINotice* g_instance = nullptr;

} // namespace

UINotice* UINotice::Instance() { return g_instance; }

UINotice* UINotice::Create(Engine::SceneObject* parent) {
    Engine::SceneObject* root = CreateUiObject("Notice", parent);
    Engine::SceneObject* box = ShellWidgets::DimmedBox(root, {640, 480});
    Engine::SceneObject* container = CreateUiObject("TextContainer", box);
    ShellWidgets::PlaceTop(container, 24, 0);
    RectOf(container)->SetSizeDelta({-48, 0});
    auto* notice = root->AddComponent<UINotice>();
    notice->TextContainer = RectOf(container);
    notice->TextRenderer = container->AddComponent<MarkdownText>();
    notice->TextRenderer->fontSize = 18;
    // Runs after TextRenderer is set, because OnCreated attaches the link listener only when there
    // is a renderer. The linked_ flag keeps a repeated call from attaching it twice.
    notice->OnCreated();
    ShellWidgets::OkButton(box, [notice] { notice->Deactivate(); });
    root->SetActive(false);
    g_instance = notice;
    return notice;
}

void UINotice::OnCreated() {
    Widget::OnCreated();
    if (TextRenderer && !linked_) {
        linked_ = true;
        TextRenderer->onLink.AddListener([](const std::string& link) { ClickOnLink(link); });
    }
}

void UINotice::OnDestroy() {
    // An older notice destroyed after a newer Create must not clear the newer one.
    if (g_instance == this) g_instance = nullptr;
}

std::string UINotice::Applicable(const std::string& msg) {
    const size_t a = msg.find('|');
    // Only the first two bars separate: "9.0.0|iphone|a|b" has them at 5 and 12, giving "9.0.0",
    // "iphone" and the text "a|b". With fewer than two bars nothing is shown.
    const size_t b = a == std::string::npos ? a : msg.find('|', a + 1);
    if (b == std::string::npos) return "";
    const auto version = Engine::Serial::Version::Parse(msg.substr(0, a));
    // Strictly below: a program already at the notice's version does not get it.
    if (!version || !(Env::AppVersion < *version)) return "";
    const std::string platform = Engine::LowerAscii(msg.substr(a + 1, b - a - 1));
    if (platform == "iphone" && !Env::IsIphone() && !Env::IsiPad()) return "";
    if (platform == "android" && !Env::IsAndroid()) return "";
    if (platform == "windows" && !Env::IsWindows()) return "";
    return msg.substr(b + 1);
}

void UINotice::Activate(const std::string& msg) {
    // Hidden first, so a message that does not apply also takes down the notice shown before it.
    Owner()->SetActive(false);
    const std::string text = Applicable(msg);
    if (text.empty()) return;
    Owner()->SetActive(true);
    RectOf(Owner())->SetAsLastSibling();
    TextRenderer->SetMarkdown(text);
    // Each notice in the Chinese face, with its own characters in the atlas.
    MarkdownFont::Of(TextRenderer)->LoadFont();
    Canvas::MarkDirty();
}

void UINotice::Deactivate() {
    Owner()->SetActive(false);
    Canvas::MarkDirty();
}

bool UINotice::IsShown() const { return Owner()->ActiveSelf(); }

bool UINotice::ClickOnLink(const std::string& linkID) { return Engine::Platform::OpenWebURL(linkID); }

} // namespace Quorvel::UI
