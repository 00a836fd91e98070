#pragma once
// The preview of the open project inside the executable: makes the shared command buffer, the
// project (opened from a folder, or a new empty one), the fetch manager and the frame-cache
// file at start; steps the file manager and the fetch manager every frame; shows the picture
// last shown by the preview in the window (while playing, the output target drawn last); draws
// the frame playback stops on once more (layer pictures, thumbnails); plays the project in
// headless runs.
//
// Headless runs have no wall clock worth following: there each frame is due as soon as it is
// ready (never "late"), and `frames` counts played frames: the run ends once that many were
// played or the project's end was reached. Windowed runs play in real time (Space plays or
// stops, Left and Right step a frame) and `frames` counts engine frames.
#include <memory>
#include <string>

namespace Engine {
class RenderTexture;
class Texture;
} // namespace Engine

namespace AppHost {

struct PreviewOptions {
    bool headless = false;
    std::string projectPath; // a project folder (or its ".qv" file); empty: a new project
    int frames = -1;         // < 0: run until quit
    std::string shot;        // --shot: write what the window shows to this PNG after `frames` frames, then quit
    int width = 0, height = 0;
};

class PreviewHost {
public:
    // Puts the host into the main scene; its work starts with the first frame.
    static void Install(const PreviewOptions& options);
    // The picture the preview shows now (none: the output target), as the window will show it.
    static void Shown(std::shared_ptr<Engine::Texture> picture);
    // Draws what the window shows (the backdrop, the preview picture, then the UI canvases) into
    // `target` (null: the window) at width x height pixels.
    static void Compose(const std::shared_ptr<Engine::RenderTexture>& target, int width, int height);
};

} // namespace AppHost
