#include "engine/gpu/ReadBack.h"

#include "engine/base/Check.h"
#include "engine/log/Log.h"

namespace Engine::ReadBack {

bool ReadPixels(const std::shared_ptr<RenderTexture>& rt, Texture2D& into) {
    QV_ASSERT_MAIN_THREAD();
    if (!rt || rt->Width() != into.Width() || rt->Height() != into.Height()) {
        Log::Error("ReadBack.ReadPixels: no target or the sizes differ");
        return false;
    }
    return into.ReadPixels(*rt, 0, 0, rt->Width(), rt->Height());
}

std::shared_ptr<Texture2D> ToTexture2D(const std::shared_ptr<RenderTexture>& rt, TextureFormat format) {
    if (!rt) return nullptr;
    auto tex = Texture2D::Create(rt->Width(), rt->Height(), format);
    if (!tex || !ReadPixels(rt, *tex)) return nullptr;
    tex->Apply();
    return tex;
}

} // namespace Engine::ReadBack
