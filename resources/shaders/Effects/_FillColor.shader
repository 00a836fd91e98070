// Paints the layer's opaque parts with "_color" (its alpha scales the amount), keeping the layer's alpha.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform vec4 _color;
uniform float _amount;
void main() {
    vec4 c = qvSource(v_uv);
    float k = clamp(_amount, 0.0, 1.0) * clamp(_color.a, 0.0, 1.0);
    qv_FragColor = qvEffectOut(vec4(mix(c.rgb, _color.rgb, k), c.a), v_uv);
}
