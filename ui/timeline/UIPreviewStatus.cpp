/*
 * Paints the fetch manager's per-frame status as a one pixel high texture stretched along the time
 * axis. Refresh finds which cells the scroll shows, samples them into a pixel buffer, uploads that
 * and places the image over the same cells. Nothing here watches for changes, so Refresh has to be
 * called after the status, the zoom or the scroll position changes.
 */
#include "ui/timeline/UIPreviewStatus.h"

#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "model/OpenProject.h"
#include "model/playback/FetchManager.h"
#include "ui/timeline/TimeAxis.h"
#include "ui/timeline/TimeScroll.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using namespace Engine::UI;

UIPreviewStatus* UIPreviewStatus::Create(Engine::SceneObject* parent) {
    Engine::SceneObject* o = CreateUiObject("Status", parent);
    auto* s = o->AddComponent<UIPreviewStatus>();
    s->ScrollRect = TimeScroll::Create(o, "Scroll");
    Engine::SceneObject* img = CreateUiObject("Image", s->ScrollRect->content->Owner());
    RectTransform* r = RectOf(img);
    r->SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f, 1.0f));
    r->SetPivot(glm::vec2(0.0f, 0.5f));
    r->SetSizeDelta(glm::vec2(0.0f));
    s->Image = img->AddComponent<RawImage>();
    s->Image->raycastTarget = false;
    // Hidden until Refresh has a texture to show.
    img->SetActive(false);
    return s;
}

void UIPreviewStatus::Refresh() {
    auto fetch = OpenProject::Current().FetchMgr;
    // Without status data the image stays as it was, unlike a span below one pixel, which hides
    // it.
    if (!fetch || fetch->StatusData.empty()) return;
    const int n = static_cast<int>(fetch->StatusData.size());
    const float cw = ScrollRect->ContentScreenWidth();
    if (cw <= 0.0f) return;
    const float cl = ScrollRect->ContentLeft();
    // The view's edges become fractions of the content; any excess beyond 0 to 1 is clamped by
    // StatusCells.
    const TimeAxis::StatusSpan span = TimeAxis::StatusCells((ScrollRect->ViewLeft() - cl) / cw,
                                                            (ScrollRect->ViewRight() - cl) / cw, n);
    // A strip narrower than one pixel has nothing to show.
    if (span.width < 1) {
        Image->Owner()->SetActive(false);
        return;
    }
    pixels_.assign(static_cast<size_t>(span.width) * 4, 0);
    for (int i = 0; i < span.width; ++i) {
        // With first 0 and scale 7.8, pixel 1 reads cell 8 and pixel 2 cell 16.
        const int cell = span.first + static_cast<int>(std::nearbyint(span.scale * static_cast<float>(i)));
        const Data::Color c = fetch->GetStatus(cell, span.scale);
        const float ch[4] = {c.r, c.g, c.b, c.a};
        for (int k = 0; k < 4; ++k)
            pixels_[static_cast<size_t>(i) * 4 + k] = static_cast<unsigned char>(
                std::clamp(std::nearbyint(ch[k] * 255.0f), 0.0f, 255.0f));
    }
    // Always RGBA: pixels with no status stay transparent instead of painting black.
    if (!statusTex_ || statusTex_->Width() != span.width) {
        statusTex_ = Engine::Texture2D::Create(span.width, 1, Engine::TextureFormat::RGBA8);
        statusTex_->SetFilterMode(Engine::FilterMode::Point);
    }
    statusTex_->LoadRawData(pixels_.data(), pixels_.size());
    // The upload needs a graphics context; without one the pixels are loaded and the layout still
    // runs.
    if (Engine::GfxContext::Current()) statusTex_->Apply();
    Image->texture = statusTex_;
    Image->Owner()->SetActive(true);
    const float W = ScrollRect->ContentWidth();
    // The division is sound because a single cell has width 0 and returned above. With W = 1000,
    // 101 cells and a span from 20 to 60, x is 200 and the image 400 wide.
    const float x = W * static_cast<float>(span.first) / static_cast<float>(n - 1);
    RectTransform* r = RectOf(Image->Owner());
    r->SetAnchoredPosition(glm::vec2(x, 0.0f));
    r->SetSizeDelta(glm::vec2(W * static_cast<float>(span.last) / static_cast<float>(n - 1) - x, 0.0f));
}

} // namespace Quorvel::UI
