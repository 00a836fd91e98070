#pragma once
// Render targets: a colour texture (2D, 2D array or 3D) with an optional depth buffer and optional
// multisampling. A multisampled target draws into multisample renderbuffers and resolves into its
// texture lazily, before anything samples, copies or reads it.
#include "engine/gpu/Texture.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// What a target's pixels are made of: a hash of the whole chain of described writes (clears and
// draws, each with its program, uniforms, state and inputs named by their own content) since they
// were last unknown. Equal keys, equal pixels.
struct ContentKey {
    std::uint64_t a = 0, b = 0;
    bool operator==(const ContentKey& o) const { return a == o.a && b == o.b; }
};

struct RenderTextureDesc {
    int width = 0;
    int height = 0;
    int volumeDepth = 1; // slices of an array, depth of a volume
    TextureDimension dimension = TextureDimension::Tex2D;
    TextureFormat format = TextureFormat::RGBA8;
    int depthBits = 0;   // 0, 16 or 24
    int msaaSamples = 1; // 1 = no multisampling (2D only)
    bool randomWrite = false;
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Clamp;

    bool operator==(const RenderTextureDesc& o) const;
    std::string ToString() const; // e.g. "64x32 RGBA8 depth16 aa4 bilinear"
};

class RenderTexture : public Texture {
public:
    // Null (with a logged reason) when the size or format cannot be made.
    static std::shared_ptr<RenderTexture> Create(const RenderTextureDesc& desc);
    static std::shared_ptr<RenderTexture> Create(int width, int height, int depthBits = 0,
                                                 TextureFormat format = TextureFormat::RGBA8, int msaaSamples = 1);
    // The same target whose GPU memory is taken only at its first use (a draw, clear, copy, sample
    // or read): a layer's target that nothing draws costs nothing. A first use that cannot make the
    // storage logs why and leaves the target empty.
    static std::shared_ptr<RenderTexture> CreateOnFirstUse(const RenderTextureDesc& desc);
    ~RenderTexture() override;

    const RenderTextureDesc& Desc() const { return desc_; }
    int Samples() const { return desc_.msaaSamples; }
    int DepthBits() const { return desc_.depthBits; }
    bool RandomWrite() const { return desc_.randomWrite; }

    // The framebuffer that draws into `slice` (array slice or volume depth).
    GLuint DrawFramebuffer(int slice = 0);
    // Makes the depth buffer the description asks for (once; targets without depth use get none):
    // draws and clears that use depth call it.
    void EnsureDepth();
    // Called after anything draws or copies into the target (a multisampled one resolves before
    // the next sample or read).
    void MarkDirty() {
        dirty_ = desc_.msaaSamples > 1;
        clearedTo_.reset();
        ++writes_;
    }
    // How many writes the target has had: while the count stays, so does the picture.
    std::uint64_t Writes() const { return writes_; }
    // The colour every texel holds since the last colour clear, while nothing drew into it since:
    // clearing again to that colour changes nothing.
    const std::optional<glm::vec4>& ClearedTo() const { return clearedTo_; }
    void MarkCleared(const glm::vec4& color) {
        MarkDirty();
        clearedTo_ = color;
    }
    // The key of the pixels, while no write since it was set went unkeyed (every write counts).
    std::optional<ContentKey> Content() const { return key_ && keyWrites_ == writes_ ? key_ : std::nullopt; }
    void SetContent(const ContentKey& key) {
        key_ = key;
        keyWrites_ = writes_;
    }
    // A whole colour clear held back (Graphics): counted as a write at once, run only when anything
    // binds, samples, copies or reads the target, and dropped when the next draw would put back the
    // pixels the target still holds (their key is `HeldBack`).
    void HoldClear(const glm::vec4& color, const ContentKey& clearedKey);
    const std::optional<ContentKey>& HeldBack() const { return heldBack_; }
    bool ClearHeld() const { return heldClear_.has_value(); }
    void DropHeldClear();
    void RunHeldClear();
    void Resolve();
    GLuint SampleName() override;

    // Synchronous read-back (rows bottom first, alignment 1). `as` picks the CPU layout:
    // RGBA8, RGB24, R8 (bytes), RGBA32F, R32F (floats) or RGBA16F (halfs). False on a bad rectangle.
    bool ReadPixels(int x, int y, int w, int h, TextureFormat as, void* out, int slice = 0);
    std::vector<std::uint8_t> ReadRGBA8(int slice = 0);
    std::vector<std::uint8_t> ReadRGB24(int slice = 0);
    std::vector<float> ReadRGBAFloat(int slice = 0);

    // The active render target that Texture2D::ReadPixels reads (none by default).
    static void SetActive(std::shared_ptr<RenderTexture> rt);
    static std::shared_ptr<RenderTexture> Active();

private:
    RenderTexture(const RenderTextureDesc& desc, bool deferStorage);
    // The description as this context can make it, or none (with the reason logged).
    static std::optional<RenderTextureDesc> Checked(const RenderTextureDesc& in);
    bool Allocate();
    void MakeStorage() override;

    RenderTextureDesc desc_;
    GLuint msaaColor_ = 0;
    GLuint depthRb_ = 0;
    std::map<int, GLuint> fbos_; // per slice
    GLuint resolveFbo_ = 0;
    bool dirty_ = false;
    std::optional<glm::vec4> clearedTo_;
    std::uint64_t writes_ = 0;
    std::optional<ContentKey> key_;
    std::uint64_t keyWrites_ = 0;
    std::optional<glm::vec4> heldClear_;
    std::optional<ContentKey> heldBack_; // the pixels' key under a held clear
};

// Sets up a framebuffer that reads `slice` of `tex` (resolving first); returns it bound to READ.
GLuint BindReadFramebuffer(Texture& tex, int slice);

} // namespace Engine
