/*
 * Reads and writes the account fields straight through the settings store, times included, as
 * text. Beside them it keeps a process-wide list of change handlers guarded by a mutex. The
 * setters do not raise the change event, so code that stores several fields calls OnDataChanged
 * once after the last one.
 */
#include "account/web/WebData.h"

#include "core/Env.h"
#include "engine/prefs/Prefs.h"

#include <charconv>
#include <map>
#include <memory>
#include <mutex>

using Engine::Prefs;

namespace Quorvel {
namespace {

// The number must fill the whole text: "1700000000" is read as it stands, while a missing key,
// "17x" or a value too large for 64 bits gives 0.
std::int64_t getTime(const char* key) {
    const std::string text = Prefs::GetString(key, "");
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && p == text.data() + text.size() ? v : 0;
}
void setTime(const char* key, std::int64_t v) { Prefs::SetString(key, std::to_string(v)); }

// The handler list is replaced as a whole, so raising the event reads a stable snapshot.
using Handlers = std::map<int, std::function<void()>>;
// Guards both the list pointer and the id counter.
std::mutex gHandlersMutex;
std::shared_ptr<const Handlers> gHandlers = std::make_shared<Handlers>();
int gNextId = 1;

} // namespace

#define QV_WEB_TEXT(Name, Key)                                        \
    std::string WebData::Name() { return Prefs::GetString(Key, ""); } \
    void WebData::Set##Name(const std::string& v) { Prefs::SetString(Key, v); }

QV_WEB_TEXT(UID, "Web_UID")
QV_WEB_TEXT(Phone, "Web_Phone")
QV_WEB_TEXT(Email, "Web_Email")
QV_WEB_TEXT(WXID, "Web_WXID")
QV_WEB_TEXT(WXNickName, "Web_WXNickName")
QV_WEB_TEXT(QQID, "Web_QQID")
QV_WEB_TEXT(QQNickName, "Web_QQNickName")
QV_WEB_TEXT(RegisterMethod, "Web_RegisterMethod")
#undef QV_WEB_TEXT

std::int64_t WebData::IssueTime() { return getTime("Web_IssueTime"); }
void WebData::SetIssueTime(std::int64_t v) { setTime("Web_IssueTime", v); }
std::int64_t WebData::RegisterDate() { return getTime("Web_RegisterDate"); }
void WebData::SetRegisterDate(std::int64_t v) { setTime("Web_RegisterDate", v); }

// Copies the current list, adds to the copy and swaps it in, so a snapshot held by a running
// OnDataChanged is untouched. Ids count up from 1 and are not reused after a removal.
int WebData::AddDataChanged(std::function<void()> handler) {
    std::lock_guard lock(gHandlersMutex);
    auto next = std::make_shared<Handlers>(*gHandlers);
    const int id = gNextId++;
    (*next)[id] = std::move(handler);
    gHandlers = std::move(next);
    return id;
}

// An unknown id changes nothing. A handler removed while the event is being raised can still run
// in that round, since the round walks the older list.
void WebData::RemoveDataChanged(int id) {
    std::lock_guard lock(gHandlersMutex);
    auto next = std::make_shared<Handlers>(*gHandlers);
    next->erase(id);
    gHandlers = std::move(next);
}

void WebData::OnDataChanged() {
    std::shared_ptr<const Handlers> handlers;
    {
        // The lock covers just the pointer copy. Handlers run without it, so they can add or
        // remove handlers without deadlocking on this non-recursive mutex.
        std::lock_guard lock(gHandlersMutex);
        handlers = gHandlers;
    }
    for (const auto& [id, h] : *handlers)
        if (h) h();
}

// The order matters: the editor answers true whatever platform it runs as, and Android is decided
// by its store alone before the desktop rule is reached.
bool WebData::UseNewAccountSystem() {
    if (Env::IsEditor()) return true;
    if (Env::IsAndroid()) return Env::Store() == EStore::Coolapk;
    // Linux is a desktop build and follows the desktop rule of the Windows build.
    return Env::IsWindows() || Env::Platform() == EPlatform::Linux;
}

} // namespace Quorvel
