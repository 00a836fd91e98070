// Worn black-and-white film: grey, grainy ("_grain"), with a gate that weaves up and down and a
// soft bright centre.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _grain;
uniform float _cur_time;
void main() {
    float f = floor(_cur_time * 24.0);
    vec2 uv = v_uv + vec2(0.0, (qvHash(vec2(f, 4.0)) - 0.5) * 0.006);
    vec4 c = qvSourceClamped(uv);
    float l = qvLuma(c.rgb) + (qvHash(v_uv * qvRenderSize() + f * 7.0) - 0.5) * _grain * 0.3;
    vec2 d = v_uv - 0.5;
    l *= 1.1 - 1.2 * dot(d, d);
    qv_FragColor = qvEffectOut(vec4(vec3(clamp(l, 0.0, 1.0)), c.a), v_uv);
}
