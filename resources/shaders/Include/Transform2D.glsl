// The 2D transform pass: the layer's picture placed by "_trans_mat" (a point of the parent's space
// to the picture, column vectors, in the space where a normalised point c stands for
// (c - 0.5) x "_viewport_ratio"), its alpha scaled by "_trans_alpha". Outside the picture the border
// mode decides: transparent, _WRAP_CLAMP the edge extended, _WRAP_MIRROR mirrored; the legacy motion
// tile (_MOTION_TILE) repeats the picture instead. With _MOTION_BLUR the picture is averaged over
// "_samples" placements between "_trans_mat" and "_trans_mat_prev" ("_amount" 3 is one frame,
// "_stay" keeps weight on the current placement). _DIRECT_MEDIA samples the layer's media
// (TexSource.glsl) in place of the blit source. _MOTION_WARP makes the layer follow a track applied
// to it (MotionWarp.glsl) before it is placed. Each is a program variant: the software rasterizer
// pays for every path a shader carries, even one a uniform switches off.
#include "Include/TexSource.glsl"
#ifdef _MOTION_WARP
#include "Include/MotionWarp.glsl"
#endif
uniform sampler2D _MainTex;
uniform mat4 _trans_mat;
uniform mat4 _trans_mat_prev;
uniform vec4 _viewport_ratio;
uniform float _trans_alpha;
uniform float _amount;
uniform float _stay;
uniform int _samples;
uniform int _mirror_edges;
uniform int _phase_type;
uniform float _phase;

vec2 qvRatioOf(vec4 ratio) { return vec2(ratio.x > 0.0 ? ratio.x : 1.0, ratio.y > 0.0 ? ratio.y : 1.0); }
vec2 qvRatio() { return qvRatioOf(_viewport_ratio); }

vec2 qvPlaceAt(mat4 m, vec2 r, vec2 uv) {
    vec4 p = m * vec4((uv - 0.5) * r, 0.0, 1.0);
    return p.xy / r + 0.5;
}
vec2 qvPlace(mat4 m, vec2 uv) { return qvPlaceAt(m, qvRatio(), uv); }

bool qvInside(vec2 uv) { return uv.x >= 0.0 && uv.y >= 0.0 && uv.x <= 1.0 && uv.y <= 1.0; }

vec4 qvPicture(vec2 uv) {
#ifdef _DIRECT_MEDIA
    return qvTexSource(uv);
#else
    return texture(_MainTex, uv);
#endif
}

vec2 qvMirror(vec2 uv) { return 1.0 - abs(mod(uv, 2.0) - 1.0); }

// The picture at a point of its own space, with what lies outside it.
vec4 qvSampleOutside(vec2 uv) {
#ifdef _MOTION_TILE
    vec2 cell = floor(uv);
    if (_phase_type == 0) uv.x += mod(cell.y, 2.0) * _phase;
    else uv.y += mod(cell.x, 2.0) * _phase;
    return qvPicture(_mirror_edges == 1 ? qvMirror(uv) : fract(uv));
#else
    if (qvInside(uv)) return qvPicture(uv);
#if defined(_WRAP_CLAMP)
    return qvPicture(clamp(uv, 0.0, 1.0));
#elif defined(_WRAP_MIRROR)
    return qvPicture(qvMirror(uv));
#else
    return vec4(0.0);
#endif
#endif
}

vec4 qvTransform2D(vec2 uv) {
    vec4 c;
#ifdef _MOTION_WARP
    uv = qvMotionWarp(uv);
#endif
#ifdef _MOTION_BLUR
    {
        int n = clamp(_samples, 2, 32);
        float shutter = clamp(_amount / 3.0, 0.0, 4.0);
        vec4 sum = vec4(0.0);
        float weights = 0.0;
        for (int i = 0; i < 32; ++i) {
            if (i >= n) break;
            float f = float(i) / float(n - 1) * shutter;
            vec2 a = qvPlace(_trans_mat, uv);
            vec2 b = qvPlace(_trans_mat_prev, uv);
            float w = mix(1.0, 1.0 - f / max(shutter, 1e-4), clamp(_stay, 0.0, 1.0));
            vec4 s = qvSampleOutside(mix(a, b, f));
            sum += vec4(s.rgb * s.a, s.a) * w;
            weights += w;
        }
        sum /= max(weights, 1e-6);
        c = sum.a > 0.0 ? vec4(sum.rgb / sum.a, sum.a) : vec4(0.0);
    }
#else
    c = qvSampleOutside(qvPlace(_trans_mat, uv));
#endif
    c.a *= clamp(_trans_alpha, 0.0, 1.0);
    return c;
}
