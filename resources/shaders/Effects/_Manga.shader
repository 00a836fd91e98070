// Manga halftone: the picture's darkness as black dots on a grid "_dot_size" pixels wide turned by
// 45 degrees, on white, with the edges inked.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _dot_size;
void main() {
    vec2 p = v_uv * qvRenderSize() / max(_dot_size, 2.0);
    p = mat2(0.7071, 0.7071, -0.7071, 0.7071) * p;
    vec2 cell = fract(p) - 0.5;
    vec4 c = qvSource(v_uv);
    float dark = 1.0 - qvLuma(c.rgb);
    float dotr = sqrt(dark) * 0.6;
    float ink = 1.0 - smoothstep(dotr - 0.08, dotr + 0.08, length(cell));
    qv_FragColor = qvEffectOut(vec4(vec3(1.0 - ink), c.a), v_uv);
}
