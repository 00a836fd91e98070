// Fractal noise fill: "_complexity" octaves of smooth value noise. Noise coordinates are the
// frame (four cells per frame height) through "_mat_transform"; each further octave goes once more
// through "_mat_transform_sub" and weighs "_sub_influence" times the one before. "_evolution" (in
// degrees) moves through the noise: one turn is one cell.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform mat4 _mat_transform;
uniform mat4 _mat_transform_sub;
uniform float _complexity;
uniform float _sub_influence;
uniform float _contrast;
uniform float _brightness;
uniform float _evolution;
uniform int _invert;

float qvLattice(ivec3 c) {
    uvec3 u = uvec3(c) * uvec3(1597334673u, 3812015801u, 2798796415u);
    uint h = (u.x ^ u.y ^ u.z) * 1597334677u;
    h ^= h >> 16;
    return float(h & 0xffffffu) / 16777215.0;
}

float qvValueNoise(vec3 p) {
    vec3 i = floor(p);
    vec3 f = p - i;
    vec3 w = f * f * (3.0 - 2.0 * f);
    ivec3 c = ivec3(i);
    float x00 = mix(qvLattice(c), qvLattice(c + ivec3(1, 0, 0)), w.x);
    float x10 = mix(qvLattice(c + ivec3(0, 1, 0)), qvLattice(c + ivec3(1, 1, 0)), w.x);
    float x01 = mix(qvLattice(c + ivec3(0, 0, 1)), qvLattice(c + ivec3(1, 0, 1)), w.x);
    float x11 = mix(qvLattice(c + ivec3(0, 1, 1)), qvLattice(c + ivec3(1, 1, 1)), w.x);
    return mix(mix(x00, x10, w.y), mix(x01, x11, w.y), w.z);
}

void main() {
    vec2 q = (v_uv - 0.5) * vec2(qvAspect(), 1.0) * 4.0;
    vec2 p = (_mat_transform * vec4(q, 0.0, 1.0)).xy;
    float z = _evolution / 360.0;
    int octaves = clamp(int(_complexity), 1, 10);
    float influence = clamp(_sub_influence, 0.0, 1.0);
    float sum = 0.0, weight = 1.0, total = 0.0;
    for (int k = 0; k < 10; ++k) {
        if (k >= octaves) break;
        sum += weight * qvValueNoise(vec3(p, z + 17.0 * float(k)));
        total += weight;
        weight *= influence;
        p = (_mat_transform_sub * vec4(p, 0.0, 1.0)).xy;
    }
    float v = (sum / max(total, 1e-6) - 0.5) * _contrast + 0.5 + _brightness;
    if (_invert > 0) v = 1.0 - v;
    qv_FragColor = qvEffectOut(vec4(vec3(clamp(v, 0.0, 1.0)), 1.0), v_uv);
}
