#include "core/PlayerConfig.h"

#include "core/Env.h"
#include "core/StringCipher.h"
#include "core/StringTable/StringTable.h"
#include "engine/base/Text.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/serial/Version.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>

using Engine::Prefs;

namespace Quorvel {
namespace {

// Build settings. No cloud-store key pair and no pass phrase ship with the program: the pass
// phrase is a setting a deployment provides with its enciphered key pair (or the remote settings
// bring both); without them the store's features say that they need them.
constexpr const char* kDefaultPassPhrase = "";
constexpr const char* kDefaultAccessKeyId = "";
constexpr const char* kDefaultAccessKeySecret = "";
constexpr const char* kDefaultQVWebURL = "https://account.quorvel.com";
constexpr const char* kDefaultQQSupport = "800061234";

constexpr int kRecentSlots = 5;

std::mutex gExportMutex;
std::string exportLocation_; // the export folder where it is not remembered across runs

bool getBool(const char* key, bool def) { return Prefs::GetInt(key, def ? 1 : 0) == 1; }
void setBool(const char* key, bool v) { Prefs::SetInt(key, v ? 1 : 0); }

std::string appVersionText() { return Env::AppVersion.ToString(); }

std::string recentKey(int slot) { return "RecentlyUsed_" + std::to_string(slot); }

std::string decipher(const char* key, const char* enciphered) {
    const std::string stored = Prefs::GetString(key, enciphered);
    if (stored.empty()) return ""; // not configured
    auto plain = StringCipher::Decrypt(stored, PlayerConfig::CipherPassPhrase());
    if (!plain) {
        Engine::Log::Warning(std::string("stored credential does not decipher: ") + key);
        return "";
    }
    return *plain;
}

// Factor of the UI size step; -1 for the original size (no fixed scale).
float sizeFactor(int uiSize) {
    switch (uiSize) {
    case 1: return 1.0f;
    case 2: return 0.94f;
    case 3: return 0.85f;
    case 4: return 0.8f;
    case 5: return 0.77f;
    case 6: return 0.73f;
    case 7: return 0.68f;
    default: return -1.0f;
    }
}

float screenDpi() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0.0f; // no display: the fallback scale applies
    float ddpi = 0.0f;
    if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) != 0) return 0.0f;
    return ddpi;
}

float baseScale() {
    if (Env::IsiPad()) return 1.3f;
    if (Env::IsAndroid() || Env::IsIphone()) return 1.45f;
    const float q = screenDpi() / 218.0f;
    return q < 0.1f ? 1.0f : q;
}

struct SafeArea {
    float x = 0, y = 0, width = 0, height = 0, screenHeight = 0;
};

// A desktop window has no insets: the safe area is the whole screen.
SafeArea screenSafeArea() { return {}; }

float unscaledInset(float inset) {
    const float scale = PlayerConfig::UIScale();
    if (scale > 0.0f) return inset / (scale / baseScale());
    return inset;
}

} // namespace

bool PlayerConfig::UseHardwareDecoding() { return Env::IsIphone() || Env::IsMac(); }

// Remembered across runs on Windows and Linux desktops; macOS and the phones keep it in memory.
static bool exportLocationPersisted() { return Env::IsWindows() || Env::Platform() == EPlatform::Linux; }

std::string PlayerConfig::ExportLocation() {
    if (exportLocationPersisted()) return Prefs::GetString("export_location", "");
    std::lock_guard lock(gExportMutex);
    return exportLocation_;
}

void PlayerConfig::SetExportLocation(const std::string& folder) {
    if (exportLocationPersisted()) {
        Prefs::SetString("export_location", folder);
        return;
    }
    std::lock_guard lock(gExportMutex);
    exportLocation_ = folder;
}

std::string PlayerConfig::ProjBucketName() { return Prefs::GetString("ProjBucketName", "quorvel-proj"); }
void PlayerConfig::SetProjBucketName(const std::string& v) { Prefs::SetString("ProjBucketName", v); }
std::string PlayerConfig::TutBucketName() { return Prefs::GetString("TutBucketName", "quorvel-tutorial3"); }
void PlayerConfig::SetTutBucketName(const std::string& v) { Prefs::SetString("TutBucketName", v); }

std::string PlayerConfig::AccessKeyId() { return decipher("AccessKeyId", kDefaultAccessKeyId); }
void PlayerConfig::SetAccessKeyId(const std::string& v) { Prefs::SetString("AccessKeyId", v); }
std::string PlayerConfig::AccessKeySecret() { return decipher("AccessKeySecret", kDefaultAccessKeySecret); }
void PlayerConfig::SetAccessKeySecret(const std::string& v) { Prefs::SetString("AccessKeySecret", v); }
std::string PlayerConfig::CipherPassPhrase() { return Prefs::GetString("CipherPassPhrase", kDefaultPassPhrase); }
void PlayerConfig::SetCipherPassPhrase(const std::string& v) { Prefs::SetString("CipherPassPhrase", v); }

std::string PlayerConfig::QVWebURL() { return Prefs::GetString("QVWebURL", kDefaultQVWebURL); }
void PlayerConfig::SetQVWebURL(const std::string& v) { Prefs::SetString("QVWebURL", v); }
std::string PlayerConfig::QQSupport() { return Prefs::GetString("QQSupport", kDefaultQQSupport); }
void PlayerConfig::SetQQSupport(const std::string& v) { Prefs::SetString("QQSupport", v); }

std::string PlayerConfig::DefaultQVWebURL() { return kDefaultQVWebURL; }
std::string PlayerConfig::DefaultQQSupport() { return kDefaultQQSupport; }
std::string PlayerConfig::DefaultAccessKeyId() { return kDefaultAccessKeyId; }
std::string PlayerConfig::DefaultAccessKeySecret() { return kDefaultAccessKeySecret; }

std::string PlayerConfig::NewestVersion() { return Prefs::GetString("newest_version", appVersionText()); }
void PlayerConfig::SetNewestVersion(const std::string& v) { Prefs::SetString("newest_version", v); }

bool PlayerConfig::HasNewVersion() {
    // A stored text that is not a dotted version announces nothing.
    const auto newest = Engine::Serial::Version::Parse(NewestVersion());
    return newest && *newest > Env::AppVersion;
}

std::string PlayerConfig::LastAskedVersion() { return Prefs::GetString("last_asked_version", appVersionText()); }
void PlayerConfig::SetLastAskedVersion(const std::string& v) { Prefs::SetString("last_asked_version", v); }

bool PlayerConfig::PermissionRequested() {
    if (StringTable::Language() == ELanguage::Chinese && Env::IsAndroid())
        return getBool("permission_requested", false);
    return true;
}

void PlayerConfig::SetPermissionRequested(bool v) {
    // Only after the gallery picker has returned once.
    if (Prefs::GetInt("huawei_mediapicked", 0) != 0) setBool("permission_requested", v);
}

ECurveEditorMode PlayerConfig::CurveEditorMode() {
    return static_cast<ECurveEditorMode>(Prefs::GetInt("CurveEditorMode", 0));
}
void PlayerConfig::SetCurveEditorMode(ECurveEditorMode v) { Prefs::SetInt("CurveEditorMode", static_cast<int>(v)); }
EHomeMode PlayerConfig::HomeMode() { return static_cast<EHomeMode>(Prefs::GetInt("HomeMode", 0)); }
void PlayerConfig::SetHomeMode(EHomeMode v) { Prefs::SetInt("HomeMode", static_cast<int>(v)); }
EGroupLayout PlayerConfig::HomeProjectLayout() {
    return static_cast<EGroupLayout>(Prefs::GetInt("HomeProjectLayout", 0));
}
void PlayerConfig::SetHomeProjectLayout(EGroupLayout v) { Prefs::SetInt("HomeProjectLayout", static_cast<int>(v)); }
ESortMethod PlayerConfig::HomeSortMethod() { return static_cast<ESortMethod>(Prefs::GetInt("HomeSortMethod", 0)); }
void PlayerConfig::SetHomeSortMethod(ESortMethod v) { Prefs::SetInt("HomeSortMethod", static_cast<int>(v)); }
ESortType PlayerConfig::HomeSortType() { return static_cast<ESortType>(Prefs::GetInt("HomeSortType", 0)); }
void PlayerConfig::SetHomeSortType(ESortType v) { Prefs::SetInt("HomeSortType", static_cast<int>(v)); }

int PlayerConfig::AppStartedCount() { return Prefs::GetInt("AppStartedCount", 0); }
void PlayerConfig::SetAppStartedCount(int v) { Prefs::SetInt("AppStartedCount", v); }
int PlayerConfig::LandscapeUILayout() { return Prefs::GetInt("LandscapeUILayout", 0); }
void PlayerConfig::SetLandscapeUILayout(int v) { Prefs::SetInt("LandscapeUILayout", v); }

int PlayerConfig::UISize() { return Prefs::GetInt("UISize", (Env::IsPC() || Env::IsiPad()) ? 4 : 0); }
void PlayerConfig::SetUISize(int v) { Prefs::SetInt("UISize", v); }

float PlayerConfig::UISizeFactor(int uiSize) { return sizeFactor(uiSize); }

float PlayerConfig::UIScale() {
    const float f = sizeFactor(UISize());
    return f < 0.0f ? -1.0f : baseScale() * f;
}

float PlayerConfig::UISafeAreaX() { return unscaledInset(screenSafeArea().x); }

float PlayerConfig::UISafeAreaY() {
    const SafeArea a = screenSafeArea();
    float inset = a.y;
    if (Env::IsAndroid() && Env::Store() == EStore::Coolapk &&
        Engine::LowerAscii(Engine::Platform::DeviceModel()).find("vivo") != std::string::npos)
        inset = a.screenHeight - (a.y + a.height);
    return unscaledInset(inset);
}

int PlayerConfig::UIAutoSave() { return Prefs::GetInt("UIAutoSave", 0); }
void PlayerConfig::SetUIAutoSave(int v) { Prefs::SetInt("UIAutoSave", v); }

bool PlayerConfig::LockScreenOrientation() {
    if (Env::IsIphone()) return false;
    return getBool("LockScreenOrientation", false);
}
void PlayerConfig::SetLockScreenOrientation(bool v) { setBool("LockScreenOrientation", v); }

bool PlayerConfig::ShowTouches() { return getBool("ShowTouches", false); }
void PlayerConfig::SetShowTouches(bool v) { setBool("ShowTouches", v); }

int PlayerConfig::ColorTheme() {
    // Every themed colour asks for the theme: it is read from the store again only after a write.
    static unsigned readAt = ~0u;
    static int theme = 0;
    if (const unsigned now = Prefs::Generation(); now != readAt) {
        theme = Prefs::GetInt("ColorTheme", 0);
        readAt = now;
    }
    return theme;
}
void PlayerConfig::SetColorTheme(int v) { Prefs::SetInt("ColorTheme", std::max(v, 0)); }

std::vector<std::string> PlayerConfig::RecentlyUsedEffects() {
    std::vector<std::string> out;
    for (int i = 0; i < kRecentSlots; ++i) {
        std::string v = Prefs::GetString(recentKey(i), "");
        if (!v.empty()) out.push_back(std::move(v));
    }
    return out;
}

void PlayerConfig::AddToRecentlyUsedEffects(const std::string& path) {
    std::array<std::string, kRecentSlots> slots;
    for (int i = 0; i < kRecentSlots; ++i) slots[i] = Prefs::GetString(recentKey(i), "");
    auto found = std::find(slots.begin(), slots.end(), path);
    if (found != slots.end()) {
        // Swap with the first slot (not a move to the front).
        *found = slots[0];
        slots[0] = path;
    } else {
        for (int i = kRecentSlots - 1; i > 0; --i) slots[i] = slots[i - 1];
        slots[0] = path;
    }
    for (int i = 0; i < kRecentSlots; ++i) Prefs::SetString(recentKey(i), slots[i]);
}

} // namespace Quorvel
