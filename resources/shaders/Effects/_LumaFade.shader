// Fades the picture by its brightness: alpha falls to 0 where luma is below "_threshold", softly
// over "_softness"; "_invert" fades the bright parts.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _threshold;
uniform float _softness;
uniform float _invert;
void main() {
    vec4 c = qvSource(v_uv);
    float l = qvLuma(c.rgb);
    float k = smoothstep(_threshold - max(_softness, 1e-3), _threshold, l);
    if (_invert > 0.0) k = 1.0 - k;
    qv_FragColor = qvEffectOut(vec4(c.rgb, c.a * k), v_uv);
}
