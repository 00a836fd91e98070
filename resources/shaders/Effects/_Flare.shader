// Star flares on the layer's highlights: the bright parts (above "_threshold") streaked
// horizontally and vertically over "_length" render pixels in "_color".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _threshold;
uniform float _length;
uniform vec4 _color;
void main() {
    vec2 px = qvTexel() * max(_length, 0.0);
    float streak = 0.0;
    for (int i = 1; i <= 16; ++i) {
        float t = float(i) / 16.0, w = (1.0 - t) * (1.0 - t);
        for (int k = 0; k < 4; ++k) {
            vec2 dir = k == 0 ? vec2(1, 0) : k == 1 ? vec2(-1, 0) : k == 2 ? vec2(0, 1) : vec2(0, -1);
            vec4 c = qvSourceClamped(v_uv + dir * px * t);
            streak += smoothstep(_threshold, _threshold + 0.05, qvLuma(c.rgb)) * c.a * w;
        }
    }
    vec4 src = qvSource(v_uv);
    vec3 pre = src.rgb * src.a + _color.rgb * streak * 0.25;
    float a = clamp(max(src.a, max(max(pre.r, pre.g), pre.b)), 0.0, 1.0);
    qv_FragColor = qvEffectOut(a > 0.0 ? vec4(clamp(pre / a, 0.0, 1.0), a) : vec4(0.0), v_uv);
}
