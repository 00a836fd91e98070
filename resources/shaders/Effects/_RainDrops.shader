// Raindrops on glass. Drops sit in a jittered grid of "_drop_size" frame heights, about "_density"
// of the cells holding one, each a small lens showing the picture behind it turned over and
// shrunk, with a dark rim and a highlight; "_strength" sets the bending. Drops come and go with
// "_cur_time" ("_speed" per second), so a frame always looks the same. Pass 0: the drops alone;
// pass 1: also the running drops "_rainTrailTex" and their smear "_rainTrailDistortMap" (drawn by
// the particle view); pass 2: the drops' picture for the glass stage, its alpha the drop shapes.
#common
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform sampler2D _rainTrailTex;
uniform sampler2D _rainTrailDistortMap;
uniform float _drop_size;
uniform float _density;
uniform float _strength;
uniform float _speed;
uniform float _cur_time;
// xy: the offset into the picture, z: the drop's coverage, w: its highlight.
vec4 qvDrop(vec2 uv) {
    vec2 s = vec2(qvAspect(), 1.0);
    vec2 p = uv * s / max(_drop_size, 0.005);
    vec2 cell = floor(p);
    vec4 best = vec4(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            vec2 c = cell + vec2(x, y);
            float life = floor(_cur_time * max(_speed, 0.0) + qvHash(c * 3.7) * 8.0);
            if (qvHash(c + life * 1.3) >= clamp(_density, 0.0, 1.0)) continue;
            vec2 centre = c + 0.25 + 0.5 * vec2(qvHash(c + life), qvHash(c - life));
            float r = 0.18 + 0.22 * qvHash(c * 1.7 + life);
            vec2 d = (p - centre) / r;
            float k = dot(d, d);
            if (k >= 1.0) continue;
            float z = sqrt(1.0 - k);
            vec2 off = -d * (1.0 - z) * r * max(_drop_size, 0.005) * _strength / s;
            float rim = smoothstep(0.6, 1.0, k);
            float highlight = pow(max(1.0 - length(d - vec2(-0.35, 0.35)) * 2.5, 0.0), 3.0);
            best = vec4(off - d * r * max(_drop_size, 0.005) * 0.6 / s, 1.0 - rim * 0.35, highlight);
        }
    return best;
}
vec4 qvDrops(vec2 uv) {
    vec4 src = qvSource(uv);
    vec4 d = qvDrop(uv);
    if (d.z <= 0.0) return src;
    vec4 seen = qvSourceClamped(uv + d.xy);
    vec3 c = seen.rgb * d.z + d.w * 0.8;
    return vec4(clamp(c, 0.0, 1.0), max(src.a, seen.a));
}
#pass 0 drops
#fragment
void main() { qv_FragColor = qvEffectOut(qvDrops(v_uv), v_uv); }
#pass 1 drops and trails
#fragment
void main() {
    vec2 smear = (texture(_rainTrailDistortMap, v_uv).rg - 0.5) * texture(_rainTrailDistortMap, v_uv).a * 0.05;
    vec4 base = qvDrops(clamp(v_uv + smear, 0.0, 1.0));
    qv_FragColor = qvEffectOut(qvOver(texture(_rainTrailTex, v_uv), base), v_uv);
}
#pass 2 glass input
#fragment
void main() {
    vec4 d = qvDrop(v_uv);
    qv_FragColor = vec4(qvDrops(v_uv).rgb, d.z > 0.0 ? 1.0 : 0.0);
}
