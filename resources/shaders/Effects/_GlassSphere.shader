// A glass sphere of "_radius" frame heights at "_center": the picture seen through it, turned over
// and magnified by refraction "_ior", with a highlight.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform vec2 _center;
uniform float _radius;
uniform float _ior;
void main() {
    vec2 s = vec2(qvAspect(), 1.0);
    vec2 d = (v_uv - _center) * s / max(_radius, 1e-3);
    float r = length(d);
    vec4 c = qvSource(v_uv);
    if (r < 1.0) {
        float z = sqrt(1.0 - r * r);
        vec3 n = vec3(d, z);
        vec3 t = refract(vec3(0.0, 0.0, -1.0), n, 1.0 / max(_ior, 1.0));
        vec2 uv = _center + (d - t.xy * 0.8) * max(_radius, 1e-3) / s * -0.6;
        vec4 g = qvSourceClamped(uv);
        float highlight = pow(max(dot(reflect(vec3(0.0, 0.0, -1.0), n), normalize(vec3(-0.4, 0.5, 0.8))), 0.0), 40.0);
        g.rgb = g.rgb * (0.75 + 0.25 * z) + highlight;
        c = vec4(clamp(g.rgb, 0.0, 1.0), 1.0);
    }
    qv_FragColor = qvEffectOut(c, v_uv);
}
