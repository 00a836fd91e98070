/*
 * Turns SVG files into sprites. Get looks up the path and box size, resolves the file, fits the
 * icon's aspect into the box and has Rasterize draw it through librsvg and cairo. The pixels then
 * go to place, which copies them into a shared atlas page, or into a separate texture when they
 * are too large. Pages, finished sprites and failed paths share one cache that lasts until Clear.
 */
#include "engine/ui/IconCache.h"

#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "engine/textmesh/ShelfPacker.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

namespace Engine::UI {
namespace {

constexpr int kPage = 1024;
constexpr int kMaxIcon = 512; // larger icons get a texture of their own

struct Page {
    std::shared_ptr<Texture2D> texture;
    ShelfPacker packer{kPage, kPage, 2};
};

struct Cache {
    std::vector<Page> pages;
    std::map<std::tuple<std::string, int, int>, std::shared_ptr<Sprite>> icons;
    // Keyed by path alone, so a failure at one size also stops attempts at other sizes until
    // Clear.
    std::map<std::string, bool> failed; // logged once per path
};
Cache& cache() {
    static Cache c;
    return c;
}

// Expects tightly packed RGBA rows from the top, w * h * 4 bytes in all.
std::shared_ptr<Sprite> place(const std::vector<unsigned char>& rgba, int w, int h, const std::string& name) {
    Cache& c = cache();
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->pixelSize = glm::vec2(w, h);
    auto copyRows = [&](Texture2D& tex, int x, int yTop) {
        auto& dst = tex.RawData();
        const int tw = tex.Width(), th = tex.Height();
        for (int r = 0; r < h; ++r) {
            // On a 1024-high page, the first row of an icon packed at yTop 10 lands in texture row
            // 1013.
            const int row = th - 1 - (yTop + r); // texture rows start at the bottom
            std::copy_n(rgba.data() + static_cast<size_t>(r) * w * 4, static_cast<size_t>(w) * 4,
                        dst.data() + (static_cast<size_t>(row) * tw + x) * 4);
        }
        tex.Apply();
        // V is flipped in the same way: a 32-pixel-high icon at yTop 0 on a 1024 page spans v from
        // 992/1024 to 1.
        s->uvMin = glm::vec2(static_cast<float>(x) / tw, static_cast<float>(th - yTop - h) / th);
        s->uvMax = glm::vec2(static_cast<float>(x + w) / tw, static_cast<float>(th - yTop) / th);
    };
    if (w > kMaxIcon || h > kMaxIcon) {
        auto tex = Texture2D::Create(w, h);
        copyRows(*tex, 0, 0);
        s->texture = tex;
        return s;
    }
    // The first round tries the existing pages and adds an empty one when none has room; the
    // second round can then pack into that page.
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (Page& p : c.pages) {
            int x = 0, y = 0;
            if (!p.packer.Pack(w, h, x, y)) continue;
            copyRows(*p.texture, x, y);
            s->texture = p.texture;
            return s;
        }
        Page page;
        page.texture = Texture2D::Create(kPage, kPage);
        page.texture->SetName("UI icons " + std::to_string(c.pages.size()));
        c.pages.push_back(std::move(page));
    }
    return nullptr;
}

} // namespace

std::string IconCache::Resolve(const std::string& path) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0) {
        // Passing an error code makes a file system error count as not found instead of throwing.
        std::error_code ec;
        return std::filesystem::is_regular_file(path, ec) ? path : "";
    }
    auto found = Resources::Find(path, {".svg"});
    return found ? *found : "";
}

bool IconCache::Rasterize(const std::string& svgFile, int w, int h, std::vector<unsigned char>& rgba) {
    // The upper bound keeps the output buffer to at most 8192 * 8192 * 4 bytes, which is 256 MiB.
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return false;
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(svgFile.c_str(), &error);
    if (!handle) {
        Log::Error("cannot read SVG " + svgFile + ": " + (error ? error->message : "unknown error"));
        if (error) g_error_free(error);
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
    const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    if (!ok) {
        Log::Error("cannot draw SVG " + svgFile + ": " + (error ? error->message : "unknown error"));
        if (error) g_error_free(error);
    }
    // Cairo requires a flush before its pixels are read directly, since drawing may still be
    // pending.
    cairo_surface_flush(surface);
    if (ok) {
        rgba.assign(static_cast<size_t>(w) * h * 4, 0);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // Cairo may pad its rows, so the source advances by stride while the output stays packed
        // at w * 4.
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Cairo holds premultiplied native-endian ARGB; the UI wants straight RGBA.
                const auto px = *reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride + x * 4);
                const unsigned a = px >> 24, r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
                unsigned char* o = rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
                // Undoes the premultiplication, with a / 2 added to round to nearest: alpha 128
                // and red 64 give (16320 + 64) / 128 = 128. Zero alpha would divide by zero, so it
                // yields black.
                o[0] = static_cast<unsigned char>(a ? std::min(255u, (r * 255 + a / 2) / a) : 0);
                o[1] = static_cast<unsigned char>(a ? std::min(255u, (g * 255 + a / 2) / a) : 0);
                o[2] = static_cast<unsigned char>(a ? std::min(255u, (b * 255 + a / 2) / a) : 0);
                o[3] = static_cast<unsigned char>(a);
            }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return ok;
}

std::shared_ptr<Sprite> IconCache::Get(const std::string& path, int width, int height) {
    Cache& c = cache();
    // The key holds the requested box, not the fitted size, so a hit needs no file access.
    const auto key = std::make_tuple(path, width, height);
    if (auto it = c.icons.find(key); it != c.icons.end()) return it->second;
    if (c.failed.count(path)) return nullptr;
    const std::string file = Resolve(path);
    // Keep the icon's own aspect inside the box it is shown in.
    int w = width, h = height;
    std::vector<unsigned char> rgba;
    bool ok = !file.empty();
    if (ok) {
        GError* error = nullptr;
        if (RsvgHandle* hnd = rsvg_handle_new_from_file(file.c_str(), &error)) {
            double iw = 0, ih = 0;
            if (rsvg_handle_get_intrinsic_size_in_pixels(hnd, &iw, &ih) && iw > 0 && ih > 0) {
                // The smaller ratio wins: a 48 x 24 icon in a 32 x 32 box scales by 2/3 to 32 x
                // 16. The floor of 1 below keeps very thin icons from rounding to nothing.
                const double s = std::min(width / iw, height / ih);
                w = std::max(1, static_cast<int>(iw * s + 0.5));
                h = std::max(1, static_cast<int>(ih * s + 0.5));
            }
            g_object_unref(hnd);
        } else if (error) {
            // Not logged here, because Rasterize opens the file again and reports the failure
            // itself.
            g_error_free(error);
        }
        ok = Rasterize(file, w, h, rgba);
    }
    if (!ok) {
        if (file.empty()) Log::Error("no SVG icon at \"" + path + "\"");
        c.failed[path] = true;
        return nullptr;
    }
    auto sprite = place(rgba, w, h, path);
    c.icons[key] = sprite;
    return sprite;
}

// Replacing the whole cache also forgets the failed paths, so they are tried again.
void IconCache::Clear() { cache() = Cache{}; }
int IconCache::AtlasPageCount() { return static_cast<int>(cache().pages.size()); }

} // namespace Engine::UI
