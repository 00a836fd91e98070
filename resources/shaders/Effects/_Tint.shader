// Maps brightness onto a ramp from "_map_black_to" to "_map_white_to"; "_amount" mixes with the original.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform vec4 _map_black_to;
uniform vec4 _map_white_to;
uniform float _amount;
void main() {
    vec4 c = qvSource(v_uv);
    vec3 t = mix(_map_black_to.rgb, _map_white_to.rgb, clamp(qvLuma(c.rgb), 0.0, 1.0));
    qv_FragColor = qvEffectOut(vec4(mix(c.rgb, t, clamp(_amount, 0.0, 1.0)), c.a), v_uv);
}
