/*
 * Holds at most one picture: Pick only reports a path, which the caller hands to Load before Png
 * has anything to encode.
 */
#include "ui/kit/FeedbackScreenshot.h"

#include "engine/gpu/Texture.h"
#include "engine/ui/PngFile.h"
#include "media/QVUI.h"

#include <utility>
#include <vector>

namespace Quorvel::UI {

bool FeedbackScreenshot::Load(const std::string& path) {
    std::shared_ptr<Engine::Texture2D> tex;
    // Reads into a local, so a failed load leaves texture_ untouched.
    if (!Native::QVUI::LoadImageAtPath(path, 512, tex)) return false;
    texture_ = std::move(tex);
    return true;
}

std::string FeedbackScreenshot::Png() const {
    // The texture's rows are the image's, top row first.
    if (!texture_) return {};
    // No length is passed, so the raw data must cover width times height.
    return Engine::UI::EncodePng(texture_->Width(), texture_->Height(), texture_->RawData().data());
}

void FeedbackScreenshot::Pick(std::function<void(const std::string&)> picked) {
    Native::QVUI::PickMedia(
        Logic::EMedia::Image,
        [picked = std::move(picked)](std::vector<std::string> paths) {
            // An empty list never reaches `picked`.
            if (!paths.empty()) picked(paths.front());
        },
        false, true);
}

} // namespace Quorvel::UI
