// Layer mask: the layer shown through another layer of the same group ("_mask_layer", picked by
// the texture picker), by that layer's alpha or luma ("_mask_channel" 0 or 1), "_invert" turning
// the mask around. Picking the layer itself leaves it as it is.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform sampler2D _mask_layer;
uniform int _mask_channel;
uniform int _mask_layer_self_picked;
uniform float _invert;
void main() {
    vec4 src = qvSource(v_uv);
    if (_mask_layer_self_picked > 0) {
        qv_FragColor = src;
        return;
    }
    vec4 m = texture(_mask_layer, v_uv);
    float k = _mask_channel == 1 ? qvLuma(m.rgb) * m.a : m.a;
    if (_invert > 0.0) k = 1.0 - k;
    qv_FragColor = vec4(src.rgb, src.a * clamp(k, 0.0, 1.0));
}
