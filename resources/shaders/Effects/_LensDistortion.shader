// Barrel ("_amount" above 0) or pincushion (below 0) distortion around the centre, corrected for
// the frame's aspect; "_zoom" scales the result.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform float _amount;
uniform float _zoom;
void main() {
    vec2 scale = vec2(qvAspect(), 1.0);
    vec2 d = (v_uv - 0.5) * scale;
    float r2 = dot(d, d) / dot(scale * 0.5, scale * 0.5); // 1 at the corners
    vec2 uv = 0.5 + d * (1.0 + _amount * r2) / max(_zoom, 0.01) / scale;
    qv_FragColor = qvEffectOut(qvSourceClamped(uv), v_uv);
}
