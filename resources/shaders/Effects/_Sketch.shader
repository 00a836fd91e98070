// Pencil sketch: dark strokes where the luma changes (a Sobel edge over "_width" pixels), on paper
// of "_paper" colour, by "_strength".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _width;
uniform float _strength;
uniform vec4 _paper;
void main() {
    vec2 px = qvTexel() * max(_width, 0.5);
    float tl = qvLuma(qvSource(v_uv + px * vec2(-1, 1)).rgb), t = qvLuma(qvSource(v_uv + px * vec2(0, 1)).rgb), tr = qvLuma(qvSource(v_uv + px * vec2(1, 1)).rgb);
    float l = qvLuma(qvSource(v_uv + px * vec2(-1, 0)).rgb), r = qvLuma(qvSource(v_uv + px * vec2(1, 0)).rgb);
    float bl = qvLuma(qvSource(v_uv + px * vec2(-1, -1)).rgb), b = qvLuma(qvSource(v_uv + px * vec2(0, -1)).rgb), br = qvLuma(qvSource(v_uv + px * vec2(1, -1)).rgb);
    float gx = tr + 2.0 * r + br - tl - 2.0 * l - bl, gy = tl + 2.0 * t + tr - bl - 2.0 * b - br;
    float ink = clamp(length(vec2(gx, gy)) * _strength, 0.0, 1.0);
    qv_FragColor = qvEffectOut(vec4(_paper.rgb * (1.0 - ink), qvSource(v_uv).a), v_uv);
}
