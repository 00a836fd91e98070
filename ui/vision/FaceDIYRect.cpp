/*
 * Shows one face picture in a selectable tile. Refresh copies an OpenCV image into an engine
 * texture, and a press goes to the editor given to Activate, which is expected to call back into
 * Select. Until Activate has run, presses do nothing.
 */
#include "ui/vision/FaceDIYRect.h"

#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "ui/vision/FaceDIYEditor.h"
#include "ui/kit/PressDrag.h"

namespace Quorvel::UI {

void FaceDIYRect::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

void FaceDIYRect::Activate(FaceDIYEditor* editor) {
    editor_ = editor;
    Owner()->SetActive(true);
    Select(false);
}

void FaceDIYRect::Deactivate() { Owner()->SetActive(false); }

void FaceDIYRect::Refresh(const cv::Mat& face) {
    Owner()->SetActive(true);
    // An unsuitable image leaves the previous picture in place, though the object has already been
    // shown.
    if (face.empty() || face.type() != CV_8UC3 || !Image) return;
    // The texture is reused while the size stays the same.
    if (!texture_ || texture_->Width() != face.cols || texture_->Height() != face.rows)
        texture_ = Engine::Texture2D::Create(face.cols, face.rows, Engine::TextureFormat::RGBA8);
    auto& px = texture_->RawData();
    for (int y = 0; y < face.rows; ++y)
        for (int x = 0; x < face.cols; ++x) {
            const cv::Vec3b c = face.at<cv::Vec3b>(y, x);
            // Four bytes per pixel: x = 2, y = 1 in a picture 10 wide starts at (10 + 2) * 4 = 48.
            // The cast keeps the product out of int range limits.
            std::uint8_t* p = &px[(static_cast<size_t>(y) * face.cols + x) * 4];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    if (Engine::GfxContext::Current()) texture_->Apply();
    Image->texture = texture_;
}

void FaceDIYRect::Select(bool on) {
    if (Frame) Frame->Owner()->SetActive(on);
}

void FaceDIYRect::OnPointerDown(Engine::UI::PointerEventData&) {
    if (editor_) editor_->SelectRect(this);
}

} // namespace Quorvel::UI
