// Makes dark parts transparent ("_key_type" 0) or bright parts (1): brightness below (above) the
// "_threshold" goes, with a soft ramp of "_softness".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform int _key_type;
uniform float _threshold;
uniform float _softness;
void main() {
    vec4 c = qvSource(v_uv);
    float l = qvLuma(c.rgb);
    if (_key_type == 1) l = 1.0 - l;
    float t = _key_type == 1 ? 1.0 - _threshold : _threshold;
    float keep = smoothstep(t, t + max(_softness, 0.0001), l);
    qv_FragColor = qvEffectOut(vec4(c.rgb, c.a * keep), v_uv);
}
