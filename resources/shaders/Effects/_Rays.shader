// Light rays streaming from the layer's bright parts away from "_center": 32 samples towards the
// centre, kept above "_threshold", "_length" of the way long, added by "_intensity".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform vec2 _center;
uniform float _length;
uniform float _threshold;
uniform float _intensity;
void main() {
    vec3 rays = vec3(0.0);
    for (int i = 0; i < 32; ++i) {
        vec4 c = qvSourceClamped(mix(v_uv, _center, clamp(_length, 0.0, 1.0) * float(i) / 31.0));
        rays += c.rgb * c.a * smoothstep(_threshold, _threshold + 0.1, qvLuma(c.rgb)) * (1.0 - float(i) / 32.0);
    }
    vec4 src = qvSource(v_uv);
    vec3 pre = src.rgb * src.a + rays / 16.0 * _intensity;
    float a = clamp(max(src.a, max(max(pre.r, pre.g), pre.b)), 0.0, 1.0);
    qv_FragColor = qvEffectOut(a > 0.0 ? vec4(clamp(pre / a, 0.0, 1.0), a) : vec4(0.0), v_uv);
}
