#pragma once
// The GL context the whole program renders with. Headless runs use an EGL surfaceless context
// (no window system at all); the editor uses an SDL2 window with its own GL context. Exactly one
// context is current at a time and all rendering happens on the thread that made it.
#include <memory>
#include <string>

struct SDL_Window;

namespace Engine {

class RenderTexture;

struct GfxContextOptions {
    bool headless = true; // EGL surfaceless; false opens an SDL2 window
    bool gles = false;    // OpenGL ES 3.1 instead of desktop 4.3 core (headless only)
    std::string title = "Quorvel";
    int width = 1280; // window size (windowed only)
    int height = 720;
    bool resizable = true;
    bool vsync = true;
};

class GfxContext {
public:
    // Creates a context as the options say and makes it current; null (with a logged reason) on failure.
    static std::unique_ptr<GfxContext> Create(const GfxContextOptions& options);
    static std::unique_ptr<GfxContext> CreateHeadless(bool gles = false);
    static std::unique_ptr<GfxContext> CreateWindowed(const std::string& title, int width, int height);

    // The context current on this thread (null when none).
    static GfxContext* Current();
    // The id of the current context (0 when none; every context gets a new one). GL handles
    // remember the context they were made in and are only deleted while it is current.
    static unsigned Generation();

    ~GfxContext();
    GfxContext(const GfxContext&) = delete;
    GfxContext& operator=(const GfxContext&) = delete;

    bool MakeCurrent();
    // Leaves no context current on this thread (when this one is).
    void ReleaseCurrent();
    void SwapBuffers(); // no-op when headless
    // Copies `picture` (a target the drawable's size) into the window's back buffer as it is:
    // a plain copy, no shader pass. No-op when headless.
    void CopyToWindow(RenderTexture& picture);
    void DrawableSize(int& w, int& h) const; // window drawable size; 0 x 0 when headless

    bool IsHeadless() const { return headless_; }
    bool IsES() const { return gles_; }
    SDL_Window* Window() const { return window_; }

    std::string Renderer() const; // GL_RENDERER
    std::string Vendor() const;
    std::string Version() const; // GL_VERSION
    std::string ShadingLanguage() const;
    int MajorVersion() const;
    int MinorVersion() const;

private:
    GfxContext() = default;
    bool InitHeadless(bool gles);
    bool InitWindowed(const GfxContextOptions& options);
    void AfterCreate();

    unsigned id_ = 0;
    bool headless_ = true;
    bool gles_ = false;
    SDL_Window* window_ = nullptr;
    void* sdlContext_ = nullptr;
    void* eglDisplay_ = nullptr;
    void* eglContext_ = nullptr;
};

} // namespace Engine
