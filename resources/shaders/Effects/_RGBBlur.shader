// Each colour channel blurred along "_angle" by its own length: red "_length", green two thirds,
// blue a third.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _length;
uniform float _angle;
void main() {
    float a = radians(_angle);
    vec2 dir = vec2(cos(a), sin(a)) * qvTexel() * max(_length, 0.0);
    vec3 c = vec3(0.0);
    float alpha = 0.0;
    for (int i = 0; i < 16; ++i) {
        float t = float(i) / 15.0 - 0.5;
        c.r += qvSourceClamped(v_uv + dir * t).r;
        c.g += qvSourceClamped(v_uv + dir * t * 0.66).g;
        c.b += qvSourceClamped(v_uv + dir * t * 0.33).b;
        alpha += qvSourceClamped(v_uv + dir * t).a;
    }
    qv_FragColor = qvEffectOut(vec4(c, alpha) / 16.0, v_uv);
}
