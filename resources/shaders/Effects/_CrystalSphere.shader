// A crystal ball of "_radius" at "_center": the picture bent strongly inwards by "_ior", tinted
// "_color" and ringed with a bright rim.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform vec2 _center;
uniform float _radius;
uniform float _ior;
uniform vec4 _color;
void main() {
    vec2 s = vec2(qvAspect(), 1.0);
    vec2 d = (v_uv - _center) * s / max(_radius, 1e-3);
    float r = length(d);
    vec4 c = qvSource(v_uv);
    if (r < 1.0) {
        float z = sqrt(1.0 - r * r);
        vec2 uv = _center + d * pow(r, max(_ior, 1.0) - 0.5) * max(_radius, 1e-3) / s * 1.4;
        vec4 g = qvSourceClamped(uv);
        g.rgb = mix(g.rgb, g.rgb * _color.rgb, 0.5) + pow(1.0 - z, 4.0) * 0.8;
        c = vec4(clamp(g.rgb, 0.0, 1.0), 1.0);
    }
    qv_FragColor = qvEffectOut(c, v_uv);
}
