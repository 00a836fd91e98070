// Value noise and hashes for the procedural effects.
float qvHash(vec2 p) {
    uvec2 u = uvec2(ivec2(floor(p))) * uvec2(1597334673u, 3812015801u);
    uint h = (u.x ^ u.y) * 1597334677u;
    h ^= h >> 16;
    return float(h & 0xffffffu) / 16777215.0;
}
float qvNoise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(qvHash(i), qvHash(i + vec2(1, 0)), u.x), mix(qvHash(i + vec2(0, 1)), qvHash(i + vec2(1, 1)), u.x), u.y);
}
// Four octaves, 0..1.
float qvFbm(vec2 p) {
    float s = 0.0, a = 0.5;
    for (int i = 0; i < 4; ++i) {
        s += a * qvNoise(p);
        p = p * 2.03 + 7.1;
        a *= 0.5;
    }
    return s / 0.9375;
}
