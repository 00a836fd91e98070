#include "engine/gpu/GfxContext.h"

#include "engine/gpu/GL.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"

#include <SDL2/SDL.h>
#include <epoxy/egl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace Engine {

namespace {
thread_local GfxContext* g_current = nullptr;
std::atomic<unsigned> g_nextId{0};

void GLAPIENTRY OnDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                               const GLchar* message, const void* user) {
    if (type != GL_DEBUG_TYPE_ERROR) return;
    Log::Once(LogType::Error, std::string("GL: ") + std::string(message, length > 0 ? length : std::strlen(message)));
}

bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}
} // namespace

std::unique_ptr<GfxContext> GfxContext::Create(const GfxContextOptions& options) {
    std::unique_ptr<GfxContext> ctx(new GfxContext());
    ctx->id_ = ++g_nextId;
    bool ok = options.headless ? ctx->InitHeadless(options.gles) : ctx->InitWindowed(options);
    if (!ok) return nullptr;
    ctx->AfterCreate();
    return ctx;
}

std::unique_ptr<GfxContext> GfxContext::CreateHeadless(bool gles) {
    GfxContextOptions o;
    o.headless = true;
    o.gles = gles;
    return Create(o);
}

std::unique_ptr<GfxContext> GfxContext::CreateWindowed(const std::string& title, int width, int height) {
    GfxContextOptions o;
    o.headless = false;
    o.title = title;
    o.width = width;
    o.height = height;
    return Create(o);
}

GfxContext* GfxContext::Current() { return g_current; }
unsigned GfxContext::Generation() { return g_current ? g_current->id_ : 0; }

bool GfxContext::InitHeadless(bool gles) {
    headless_ = true;
    gles_ = gles;
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExt, "EGL_MESA_platform_surfaceless")) {
        Log::Error("EGL: the surfaceless platform (EGL_MESA_platform_surfaceless) is not available");
        return false;
    }
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        Log::Error("EGL: eglGetPlatformDisplayEXT is missing");
        return false;
    }
    EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY) {
        Log::Error("EGL: no surfaceless display");
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(dpy, &major, &minor)) {
        Log::Error("EGL: eglInitialize failed");
        return false;
    }
    eglDisplay_ = dpy;
    if (!eglBindAPI(gles ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
        Log::Error("EGL: the requested client API is not supported");
        return false;
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    gles ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count == 0) {
        const EGLint anyAttribs[] = {EGL_RENDERABLE_TYPE, gles ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_NONE};
        if (!eglChooseConfig(dpy, anyAttribs, &config, 1, &count) || count == 0) config = nullptr;
    }
    std::vector<EGLint> ctxAttribs;
    if (gles) {
        ctxAttribs = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
    } else {
        ctxAttribs = {
            EGL_CONTEXT_MAJOR_VERSION,           4,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    }
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, ctxAttribs.data());
    if (ctx == EGL_NO_CONTEXT) {
        Log::Error(gles ? "EGL: cannot create an OpenGL ES 3.1 context"
                        : "EGL: cannot create an OpenGL 4.3 core context");
        return false;
    }
    eglContext_ = ctx;
    return MakeCurrent();
}

bool GfxContext::InitWindowed(const GfxContextOptions& options) {
    headless_ = false;
    gles_ = false;
    if (!(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("SDL: video init failed: ") + SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    int width = options.width, height = options.height;
    Platform::FitToDisplay(width, height);
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               flags);
    if (!window_) {
        Log::Error(std::string("SDL: cannot open a window: ") + SDL_GetError());
        return false;
    }
    sdlContext_ = SDL_GL_CreateContext(window_);
    if (!sdlContext_) {
        Log::Error(std::string("SDL: cannot create an OpenGL 4.3 core context: ") + SDL_GetError());
        return false;
    }
    if (!MakeCurrent()) return false;
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    return true;
}

void GfxContext::AfterCreate() {
    if (epoxy_has_gl_extension("GL_KHR_debug") || (!gles_ && epoxy_gl_version() >= 43)) {
        glEnable(GL_DEBUG_OUTPUT);
        glDebugMessageCallback(OnDebugMessage, nullptr);
    }
    // Gamma workflow: 8-bit values are used as stored.
    if (!gles_) glDisable(GL_FRAMEBUFFER_SRGB);
}

GfxContext::~GfxContext() {
    if (g_current == this) g_current = nullptr;
    if (eglDisplay_) {
        eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (eglContext_) eglDestroyContext(eglDisplay_, eglContext_);
        // No eglTerminate: every surfaceless context of the process shares this display.
    }
    if (sdlContext_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(sdlContext_));
    if (window_) SDL_DestroyWindow(window_);
}

bool GfxContext::MakeCurrent() {
    bool ok = false;
    if (headless_) {
        ok = eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext_) == EGL_TRUE;
    } else {
        ok = SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(sdlContext_)) == 0;
    }
    if (ok) g_current = this;
    else Log::Error("GL: cannot make the context current");
    return ok;
}

void GfxContext::ReleaseCurrent() {
    if (g_current != this) return;
    if (headless_) eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    else SDL_GL_MakeCurrent(window_, nullptr);
    g_current = nullptr;
}

void GfxContext::SwapBuffers() {
    if (window_) SDL_GL_SwapWindow(window_);
}

void GfxContext::CopyToWindow(RenderTexture& picture) {
    if (!window_) return;
    int w = 0, h = 0;
    DrawableSize(w, h);
    w = std::min(w, picture.Width());
    h = std::min(h, picture.Height());
    picture.Resolve();
    const GLuint source = picture.DrawFramebuffer();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void GfxContext::DrawableSize(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

static std::string GLString(GLenum e) {
    const GLubyte* s = glGetString(e);
    return s ? reinterpret_cast<const char*>(s) : "";
}

std::string GfxContext::Renderer() const { return GLString(GL_RENDERER); }
std::string GfxContext::Vendor() const { return GLString(GL_VENDOR); }
std::string GfxContext::Version() const { return GLString(GL_VERSION); }
std::string GfxContext::ShadingLanguage() const { return GLString(GL_SHADING_LANGUAGE_VERSION); }
int GfxContext::MajorVersion() const { return epoxy_gl_version() / 10; }
int GfxContext::MinorVersion() const { return epoxy_gl_version() % 10; }

} // namespace Engine
