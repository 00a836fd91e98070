// A cut diamond of "_radius" at "_center": "_facets" wedge facets around it, each showing the
// picture from its own direction, sparkling as the stone turns with "_cur_time".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform vec2 _center;
uniform float _radius;
uniform float _facets;
uniform float _cur_time;
void main() {
    vec2 s = vec2(qvAspect(), 1.0);
    vec2 d = (v_uv - _center) * s / max(_radius, 1e-3);
    float r = length(d);
    vec4 c = qvSource(v_uv);
    if (r < 1.0) {
        float n = max(floor(_facets), 3.0);
        float ang = atan(d.y, d.x) + _cur_time * 0.5;
        float k = floor(ang / 6.2831853 * n);
        float ring = floor(r * 3.0);
        vec2 dir = vec2(cos((k + 0.5) / n * 6.2831853), sin((k + 0.5) / n * 6.2831853));
        vec4 g = qvSourceClamped(_center + dir * (0.1 + 0.1 * ring) * max(_radius, 1e-3));
        float sparkle = pow(qvHash(vec2(k, ring + floor(_cur_time * 6.0))), 12.0);
        c = vec4(clamp(g.rgb * (0.8 + 0.3 * ring) + sparkle, 0.0, 1.0), 1.0);
    }
    qv_FragColor = qvEffectOut(c, v_uv);
}
