// God rays from a light at "_position" of "_color": beams through the layer's transparent gaps (its
// alpha blocks them) towards every pixel, by "_intensity".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform vec2 _position;
uniform vec4 _color;
uniform float _intensity;
void main() {
    float light = 0.0;
    for (int i = 0; i < 32; ++i) {
        vec2 p = mix(v_uv, _position, float(i) / 31.0);
        light += 1.0 - qvSourceClamped(p).a;
    }
    light = light / 32.0 * (1.0 - clamp(distance(v_uv, _position), 0.0, 1.0));
    vec4 src = qvSource(v_uv);
    vec3 pre = src.rgb * src.a + _color.rgb * light * _intensity;
    float a = clamp(max(src.a, max(max(pre.r, pre.g), pre.b)), 0.0, 1.0);
    qv_FragColor = qvEffectOut(a > 0.0 ? vec4(clamp(pre / a, 0.0, 1.0), a) : vec4(0.0), v_uv);
}
