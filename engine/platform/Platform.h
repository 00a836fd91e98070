#pragma once
// Data folders and device queries. The persistent folder is --data-dir, else QUORVEL_DATA_DIR,
// else the XDG data home ("~/.local/share/quorvel").
#include <cstdint>
#include <functional>
#include <string>

namespace Engine {

class Platform {
public:
    static std::string PersistentDataPath();                    // created on first use
    static std::string TemporaryCachePath();                    // created on first use
    static std::string StreamingAssetsPath();                   // read-only resources (the resources/ folder)
    static void SetPersistentDataPath(const std::string& path); // from --data-dir; "" goes back to the default
    // Why nothing can be saved in the persistent folder (it cannot be made, or not written: a
    // read-only folder, a home folder that cannot be written), in words; "" when a file can be
    // written there.
    static std::string DataFolderProblem();

    static std::string DeviceModel();
    static std::string OperatingSystem();
    static std::string SystemLanguage(); // e.g. "en", "zh"
    static std::uint64_t FreeDiskSpace(const std::string& path);
    static bool OpenURL(const std::string& url);
    // A web page only: an "http://" or "https://" address (scheme in any case); anything else is
    // refused and logged. Links from notices, help pages and settings rows open through it.
    static bool IsWebAddress(const std::string& url);
    static bool OpenWebURL(const std::string& url);
    // Shows a folder in the desktop's file browser: its absolute path as a file address, every
    // byte but unreserved ones and "/" escaped, so spaces, "#" or "?" in a name stay the name.
    static bool OpenFolder(const std::string& folder);
    static std::string FileURL(const std::string& path);
    // A window size cut, side by side, to the usable area of the first display (the desktop less
    // its panels), so that a window asked for at 1280 x 720 opens whole on a smaller or portrait
    // screen. Without a display the size is kept. SDL's video must be initialised.
    static void FitToDisplay(int& width, int& height);

    // Replaces the system browser (tests, and hosts without a desktop). Null restores it.
    using URLOpener = std::function<bool(const std::string& url)>;
    static void SetURLOpener(URLOpener opener);
};

} // namespace Engine
