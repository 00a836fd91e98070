// Echo. Pass 0 combines the running result "_echo1" (weight "_opacity1") with one capture
// "_echo2" (weight "_opacity2") by "_echo_operator": 0 add, 1 and 5 blend (the weighted sum),
// 2 lighten, 3 darken, 4 screen. Pass 1 writes the chain's result "_echo2" under the inner mask.
#common
#include "Effects/EffectCommon.glsl"
uniform sampler2D _echo1;
uniform sampler2D _echo2;
uniform float _opacity1;
uniform float _opacity2;
uniform int _echo_operator;
#pass 0 combine
#fragment
void main() {
    vec4 a = texture(_echo1, v_uv);
    vec4 b = texture(_echo2, v_uv);
    float w = clamp(_opacity2, 0.0, 1.0);
    vec4 mixed = a * clamp(_opacity1, 0.0, 1.0) + b * w;
    vec4 c;
    if (_echo_operator == 0) c = a + b * w;
    else if (_echo_operator == 2) c = max(a, b * w);
    else if (_echo_operator == 3) c = min(a, mix(a, b, w));
    else if (_echo_operator == 4) c = 1.0 - (1.0 - a) * (1.0 - b * w);
    else c = mixed;
    qv_FragColor = clamp(c, 0.0, 1.0);
}
#pass 1 out
#fragment
void main() { qv_FragColor = qvEffectOut(texture(_echo2, v_uv), v_uv); }
