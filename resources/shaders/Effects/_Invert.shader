// Inverts the colour channels; "_amount" mixes the inverted colour with the original.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform float _amount;
void main() {
    vec4 c = qvSource(v_uv);
    qv_FragColor = qvEffectOut(vec4(mix(c.rgb, 1.0 - c.rgb, clamp(_amount, 0.0, 1.0)), c.a), v_uv);
}
