#pragma once
// Typed accessors over the persisted key-value store for every user setting. Every access goes
// to the store (no cache). Booleans are stored as 1/0 (anything but 1 reads false); enumerations
// as their integer values.
#include <string>
#include <vector>

namespace Quorvel {

enum class ECurveEditorMode : int { Easy = 0, Full = 1 };
enum class EHomeMode : int { NotDetermined = 0, MINI = 1, PRO = 2, Help = 3, Tutorial = 4 };
enum class EGroupLayout : int { List = 0, Grid = 1 };
enum class ESortMethod : int { Descending = 0, Ascending = 1 };
enum class ESortType : int { Time = 0, Name = 1, Size = 2 };

class PlayerConfig {
public:
    static bool UseHardwareDecoding();
    static bool UseHardwareEncoding() { return true; }

    static std::string ExportLocation();
    static void SetExportLocation(const std::string& folder);

    static std::string ProjBucketName();
    static void SetProjBucketName(const std::string& v);
    static std::string TutBucketName();
    static void SetTutBucketName(const std::string& v);

    // Cloud-store credentials, kept enciphered; the getters return the deciphered text ("" when
    // the stored text does not decipher). The setters store the enciphered text they are given.
    static std::string AccessKeyId();
    static void SetAccessKeyId(const std::string& enciphered);
    static std::string AccessKeySecret();
    static void SetAccessKeySecret(const std::string& enciphered);
    // The pass phrase the credentials are enciphered with; a setting with the build's default.
    static std::string CipherPassPhrase();
    static void SetCipherPassPhrase(const std::string& v);

    static std::string QVWebURL();
    static void SetQVWebURL(const std::string& v);
    static std::string QQSupport();
    static void SetQQSupport(const std::string& v);

    static std::string NewestVersion();
    static void SetNewestVersion(const std::string& v);
    static bool HasNewVersion();
    static std::string LastAskedVersion();
    static void SetLastAskedVersion(const std::string& v);

    static bool PermissionRequested();
    static void SetPermissionRequested(bool v);

    static ECurveEditorMode CurveEditorMode();
    static void SetCurveEditorMode(ECurveEditorMode v);
    static EHomeMode HomeMode();
    static void SetHomeMode(EHomeMode v);
    static EGroupLayout HomeProjectLayout();
    static void SetHomeProjectLayout(EGroupLayout v);
    static ESortMethod HomeSortMethod();
    static void SetHomeSortMethod(ESortMethod v);
    static ESortType HomeSortType();
    static void SetHomeSortType(ESortType v);

    static int AppStartedCount();
    static void SetAppStartedCount(int v);
    static int LandscapeUILayout();
    static void SetLandscapeUILayout(int v);
    static int UISize();
    static void SetUISize(int v);
    static float UIScale();
    // The factor of a UI size step (1 for "_big3" down to 0.68 for "_small1"); -1 for "_original".
    static float UISizeFactor(int uiSize);
    static float UISafeAreaX();
    static float UISafeAreaY();
    static int UIAutoSave();
    static void SetUIAutoSave(int v);
    static bool LockScreenOrientation();
    static void SetLockScreenOrientation(bool v);
    static bool ShowTouches();
    static void SetShowTouches(bool v);
    static int ColorTheme();
    static void SetColorTheme(int v);

    static std::vector<std::string> RecentlyUsedEffects();
    static void AddToRecentlyUsedEffects(const std::string& path);

    // The build's own values behind the getters above, which the remote settings fall back on
    // (the credentials enciphered).
    static std::string DefaultQVWebURL();
    static std::string DefaultQQSupport();
    static std::string DefaultAccessKeyId();
    static std::string DefaultAccessKeySecret();
};

} // namespace Quorvel
