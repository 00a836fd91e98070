#pragma once
// The screenshot a feedback form attaches: a picture picked from the image library, read at 512
// pixels on its long side, sent with the report as PNG.
#include <functional>
#include <memory>
#include <string>

namespace Engine {
class Texture2D;
}

namespace Quorvel::UI {

class FeedbackScreenshot {
public:
    const std::shared_ptr<Engine::Texture2D>& Texture() const { return texture_; }
    explicit operator bool() const { return static_cast<bool>(texture_); }
    // Reads the picture at `path`; false, the one attached kept, when it holds none.
    bool Load(const std::string& path);
    void Clear() { texture_.reset(); }
    // The picture as PNG bytes; empty without one.
    std::string Png() const;
    // Opens the image library; the path of the picture picked goes to `picked`.
    static void Pick(std::function<void(const std::string&)> picked);

private:
    std::shared_ptr<Engine::Texture2D> texture_;
};

} // namespace Quorvel::UI
