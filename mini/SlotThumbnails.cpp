/*
 * Turns a file and a time into a small upright RGBA picture without making the caller wait. Get
 * answers from done_, or queues a request and starts Work on the background task; Work takes
 * requests one by one, decodes with the mutex released and stores the result for a later Get. The
 * queue, both maps, working_ and decodes_ are shared between the threads and used only under
 * mutex_, while the decoding functions are static and touch no members.
 */
#include "mini/SlotThumbnails.h"

#include "media/native/QVNative.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::MINI {

namespace {

// RGB24 rows to RGBA, turned clockwise by `rotation` degrees (0, 90, 180, 270) so the picture
// stands as the video is shown.
SlotThumbnails::Picture Upright(const std::uint8_t* rgb, int w, int h, int rotation) {
    SlotThumbnails::Picture p;
    const bool quarter = rotation == 90 || rotation == 270;
    p.Width = quarter ? h : w;
    p.Height = quarter ? w : h;
    // Filling with 255 makes the picture opaque; the loop then writes only the three colour bytes.
    p.RGBA.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Target position of source pixel (x, y). For 90 degrees and h = 90, the top-left
            // pixel (0, 0) goes to (89, 0), the top-right corner.
            int tx = x, ty = y;
            if (rotation == 90) tx = h - 1 - y, ty = x;
            else if (rotation == 180) tx = w - 1 - x, ty = h - 1 - y;
            else if (rotation == 270) tx = y, ty = w - 1 - x;
            const std::uint8_t* s = rgb + (static_cast<std::size_t>(y) * w + x) * 3;
            std::uint8_t* d = p.RGBA.data() + (static_cast<std::size_t>(ty) * p.Width + tx) * 4;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    return p;
}

} // namespace

// Work reaches the members through `this`, so the task is cancelled before they are destroyed.
SlotThumbnails::~SlotThumbnails() { task_.Cancel(true); }

std::string SlotThumbnails::KeyOf(const std::string& path, float seconds, bool video) {
    // Milliseconds: two times that show the same frame need not be told apart finer.
    return video ? path + "@" + std::to_string(std::lround(seconds * 1000.0f)) : path;
}

std::shared_ptr<const SlotThumbnails::Picture> SlotThumbnails::Get(const std::string& path, float seconds, bool video) {
    if (path.empty()) return std::make_shared<Picture>();
    const std::string key = KeyOf(path, seconds, video);
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto it = done_.find(key); it != done_.end()) return it->second;
        // A key stays in asked_ after its decode, so repeated calls for a waiting picture queue it
        // once.
        if (asked_.emplace(key, true).second) queue_.push_back({key, path, seconds, video});
        if (!working_) start = working_ = true;
    }
    if (start) task_.Run([this](std::stop_token stop) { Work(stop); });
    return nullptr;
}

void SlotThumbnails::Work(std::stop_token stop) {
    while (!stop.stop_requested()) {
        Request r;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty()) {
                // Cleared under the same lock that saw the queue empty: a Get coming later finds
                // working_ false and starts a new run, so no request is left behind.
                working_ = false;
                return;
            }
            r = queue_.front();
            queue_.pop_front();
        }
        auto picture = std::make_shared<Picture>(r.video ? DecodeVideo(r.path, r.seconds) : DecodeImage(r.path));
        std::lock_guard<std::mutex> lock(mutex_);
        ++decodes_;
        // A key that Clear has removed from asked_ is no longer wanted, and its picture is
        // dropped.
        if (asked_.count(r.key)) done_[r.key] = std::move(picture);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    working_ = false;
}

void SlotThumbnails::Clear() {
    // Cancelled before locking, because Work needs the mutex to finish its current step.
    task_.Cancel(true);
    std::lock_guard<std::mutex> lock(mutex_);
    done_.clear();
    queue_.clear();
    asked_.clear();
    working_ = false;
}

std::size_t SlotThumbnails::Bytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (const auto& [key, p] : done_) n += p ? p->RGBA.size() : 0;
    return n;
}

int SlotThumbnails::Decodes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return decodes_;
}

SlotThumbnails::Picture SlotThumbnails::DecodeVideo(const std::string& path, float seconds) {
    // Opened once to learn the size, then at the scale that gives the small picture directly.
    qv_vdec* d = qv_vdec_open(path.c_str(), 1.0f, 0);
    if (!d) return {};
    qv_video_info info{};
    qv_vdec_info(d, &info);
    const int longer = std::max(info.width, info.height);
    if (longer > MaxSide) {
        qv_vdec_close(d);
        // A 1920x1080 video is reopened at 160 / 1920, about 0.083. The size is then read again,
        // since Upright must step through rows of the scaled width.
        d = qv_vdec_open(path.c_str(), static_cast<float>(MaxSide) / static_cast<float>(longer), 0);
        if (!d) return {};
        qv_vdec_info(d, &info);
    }
    Picture p;
    if (const std::uint8_t* rgb = qv_vdec_seek(d, std::max(0.0f, seconds), 1, nullptr))
        p = Upright(rgb, info.width, info.height, info.rotation);
    qv_vdec_close(d);
    return p;
}

SlotThumbnails::Picture SlotThumbnails::DecodeImage(const std::string& path) {
    qv_image* img = qv_image_load(path.c_str(), MaxSide);
    if (!img) return {};
    Picture p;
    p.Width = qv_image_width(img);
    p.Height = qv_image_height(img);
    // Without pixels the picture keeps its size, but Empty() is still true.
    if (const std::uint8_t* rgba = qv_image_rgba(img); rgba && p.Width > 0 && p.Height > 0)
        p.RGBA.assign(rgba, rgba + static_cast<std::size_t>(p.Width) * static_cast<std::size_t>(p.Height) * 4);
    qv_image_free(img);
    return p;
}

} // namespace Quorvel::MINI
