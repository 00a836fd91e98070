#pragma once
// A resources folder of the test's own for tutorial clips: the real folder's entries linked in,
// plus tiny clips made with FFmpeg under "Video/Tutorial/<language>/". The resources root points
// at it until the object goes.
#include "core/TempDir.h"
#include "engine/resources/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace QvTest {

class TutorialClips {
public:
    TutorialClips() {
        // Folders are made here and only their entries linked, so that a file the test writes
        // into one ("HelpCenter/x.md") lands in this folder, never in the real resources.
        for (const auto& e : std::filesystem::directory_iterator(Engine::Resources::Root())) {
            const auto own = root_.Path() / e.path().filename();
            if (!e.is_directory()) {
                std::filesystem::create_symlink(e.path(), own);
                continue;
            }
            std::filesystem::create_directory(own);
            for (const auto& sub : std::filesystem::directory_iterator(e.path()))
                std::filesystem::create_symlink(sub.path(), own / sub.path().filename());
        }
        Engine::Resources::SetRoot(root_.Str());
    }
    ~TutorialClips() { Engine::Resources::SetRoot(""); }

    // A 1 s 96 x 64 test pattern "Video/Tutorial/<language>/<name>.mp4"; false when FFmpeg failed.
    bool Add(const std::string& language, const std::string& name) const {
        const auto dir = root_.Path() / "Video" / "Tutorial" / language;
        std::filesystem::create_directories(dir);
        const std::string out = (dir / (name + ".mp4")).string();
        const std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -i "
                                "testsrc=size=96x64:rate=10:duration=1 -pix_fmt yuv420p '" +
                                out + "' >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0 && std::filesystem::exists(out);
    }
    void Write(const std::string& relative, const std::string& text) const {
        std::error_code ec;
        if (std::filesystem::is_symlink(root_.Path() / relative, ec)) std::filesystem::remove(root_.Path() / relative);
        root_.Write(relative, text);
    }

private:
    TempDir root_;
};

} // namespace QvTest
