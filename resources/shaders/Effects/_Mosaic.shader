// Square cells of "_size" render pixels, each showing the colour at its centre.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform float _size;
void main() {
    vec2 px = v_uv * max(qvRenderSize(), vec2(1.0));
    float s = max(_size, 1.0);
    vec2 centre = (floor(px / s) + 0.5) * s;
    qv_FragColor = qvEffectOut(qvSource(centre * qvTexel()), v_uv);
}
