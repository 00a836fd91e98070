// Darkens the picture towards "_color" outside an ellipse that follows the frame: "_radius" is where
// the fall-off starts (0 the centre, 1 the corners), "_softness" its width, "_amount" its strength.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform float _amount;
uniform float _radius;
uniform float _softness;
uniform vec4 _color;
void main() {
    vec4 c = qvSource(v_uv);
    float r = length((v_uv - 0.5) * 2.0) / sqrt(2.0);
    float edge = smoothstep(_radius, _radius + max(_softness, 0.001), r);
    float k = clamp(_amount, 0.0, 1.0) * edge;
    qv_FragColor = qvEffectOut(vec4(mix(c.rgb, _color.rgb, k), c.a), v_uv);
}
