// Relief: the brightness difference across "_angle" (degrees), scaled by "_strength", around mid grey;
// "_amount" mixes it with the original colour.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform float _strength;
uniform float _angle;
uniform float _amount;
void main() {
    vec4 c = qvSource(v_uv);
    float a = radians(_angle);
    vec2 o = vec2(cos(a), sin(a)) * qvTexel();
    float diff = qvLuma(qvSource(v_uv + o).rgb) - qvLuma(qvSource(v_uv - o).rgb);
    vec3 relief = vec3(clamp(0.5 + diff * _strength, 0.0, 1.0));
    qv_FragColor = qvEffectOut(vec4(mix(c.rgb, relief, clamp(_amount, 0.0, 1.0)), c.a), v_uv);
}
