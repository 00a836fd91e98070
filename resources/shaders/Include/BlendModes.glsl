// The 27 layer blend modes, in option order: 0 Normal, 1 Dissolve, 2 Darken, 3 Multiply, 4 ColorBurn,
// 5 LinearBurn, 6 DarkerColor, 7 Lighten, 8 Screen, 9 ColorDodge, 10 LinearDodge (Add), 11 LighterColor,
// 12 Overlay, 13 SoftLight, 14 HardLight, 15 VividLight, 16 LinearLight, 17 PinLight, 18 HardMix,
// 19 Difference, 20 Exclusion, 21 Subtract, 22 Divide, 23 Hue, 24 Saturation, 25 Color, 26 Luminosity.
// Colours are straight (not premultiplied); cb is the backdrop, cs the layer.

float qvLum(vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }

vec3 qvClipColor(vec3 c) {
    float l = qvLum(c);
    float n = min(min(c.r, c.g), c.b);
    float x = max(max(c.r, c.g), c.b);
    if (n < 0.0) c = l + (c - l) * l / max(l - n, 1e-6);
    if (x > 1.0) c = l + (c - l) * (1.0 - l) / max(x - l, 1e-6);
    return c;
}

vec3 qvSetLum(vec3 c, float l) { return qvClipColor(c + (l - qvLum(c))); }

float qvSat(vec3 c) { return max(max(c.r, c.g), c.b) - min(min(c.r, c.g), c.b); }

vec3 qvSetSat(vec3 c, float s) {
    float mx = max(max(c.r, c.g), c.b);
    float mn = min(min(c.r, c.g), c.b);
    float range = mx - mn;
    if (range <= 1e-6) return vec3(0.0);
    return (c - mn) * s / range;
}

float qvColorBurn(float b, float s) {
    if (b >= 1.0) return 1.0;
    if (s <= 0.0) return 0.0;
    return 1.0 - min(1.0, (1.0 - b) / s);
}

float qvColorDodge(float b, float s) {
    if (b <= 0.0) return 0.0;
    if (s >= 1.0) return 1.0;
    return min(1.0, b / (1.0 - s));
}

float qvHardLight(float b, float s) {
    return s <= 0.5 ? b * 2.0 * s : 1.0 - (1.0 - b) * (1.0 - (2.0 * s - 1.0));
}

float qvSoftLight(float b, float s) {
    if (s <= 0.5) return b - (1.0 - 2.0 * s) * b * (1.0 - b);
    float d = b <= 0.25 ? ((16.0 * b - 12.0) * b + 4.0) * b : sqrt(b);
    return b + (2.0 * s - 1.0) * (d - b);
}

float qvVividLight(float b, float s) {
    return s <= 0.5 ? qvColorBurn(b, 2.0 * s) : qvColorDodge(b, 2.0 * s - 1.0);
}

float qvPinLight(float b, float s) {
    return s <= 0.5 ? min(b, 2.0 * s) : max(b, 2.0 * s - 1.0);
}

vec3 qvBlendColor(int mode, vec3 cb, vec3 cs) {
    if (mode == 2) return min(cb, cs);
    if (mode == 3) return cb * cs;
    if (mode == 4) return vec3(qvColorBurn(cb.r, cs.r), qvColorBurn(cb.g, cs.g), qvColorBurn(cb.b, cs.b));
    if (mode == 5) return max(cb + cs - 1.0, vec3(0.0));
    if (mode == 6) return qvLum(cs) < qvLum(cb) ? cs : cb;
    if (mode == 7) return max(cb, cs);
    if (mode == 8) return cb + cs - cb * cs;
    if (mode == 9) return vec3(qvColorDodge(cb.r, cs.r), qvColorDodge(cb.g, cs.g), qvColorDodge(cb.b, cs.b));
    if (mode == 10) return min(cb + cs, vec3(1.0));
    if (mode == 11) return qvLum(cs) > qvLum(cb) ? cs : cb;
    if (mode == 12) return vec3(qvHardLight(cs.r, cb.r), qvHardLight(cs.g, cb.g), qvHardLight(cs.b, cb.b));
    if (mode == 13) return vec3(qvSoftLight(cb.r, cs.r), qvSoftLight(cb.g, cs.g), qvSoftLight(cb.b, cs.b));
    if (mode == 14) return vec3(qvHardLight(cb.r, cs.r), qvHardLight(cb.g, cs.g), qvHardLight(cb.b, cs.b));
    if (mode == 15) return vec3(qvVividLight(cb.r, cs.r), qvVividLight(cb.g, cs.g), qvVividLight(cb.b, cs.b));
    if (mode == 16) return clamp(cb + 2.0 * cs - 1.0, 0.0, 1.0);
    if (mode == 17) return vec3(qvPinLight(cb.r, cs.r), qvPinLight(cb.g, cs.g), qvPinLight(cb.b, cs.b));
    if (mode == 18) return step(1.0, cb + cs);
    if (mode == 19) return abs(cb - cs);
    if (mode == 20) return cb + cs - 2.0 * cb * cs;
    if (mode == 21) return max(cb - cs, vec3(0.0));
    if (mode == 22) return vec3(cs.r > 0.0 ? min(cb.r / cs.r, 1.0) : 1.0, cs.g > 0.0 ? min(cb.g / cs.g, 1.0) : 1.0,
                                cs.b > 0.0 ? min(cb.b / cs.b, 1.0) : 1.0);
    if (mode == 23) return qvSetLum(qvSetSat(cs, qvSat(cb)), qvLum(cb));
    if (mode == 24) return qvSetLum(qvSetSat(cb, qvSat(cs)), qvLum(cb));
    if (mode == 25) return qvSetLum(cs, qvLum(cb));
    if (mode == 26) return qvSetLum(cb, qvLum(cs));
    return cs; // Normal, Dissolve
}

float qvHash(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

// The layer `src` (its alpha already scaled by the opacity) composited over the backdrop `dst`;
// straight-alpha result. `pixel` seeds the dissolve pattern.
vec4 qvComposite(int mode, vec4 dst, vec4 src, vec2 pixel) {
    float as = clamp(src.a, 0.0, 1.0);
    float ab = clamp(dst.a, 0.0, 1.0);
    if (mode == 1) as = qvHash(pixel) < as ? 1.0 : 0.0;
    vec3 mixed = (1.0 - ab) * src.rgb + ab * clamp(qvBlendColor(mode, dst.rgb, src.rgb), 0.0, 1.0);
    float ao = as + ab * (1.0 - as);
    vec3 co = as * mixed + ab * (1.0 - as) * dst.rgb;
    return ao > 0.0 ? vec4(co / ao, ao) : vec4(0.0);
}

// A layer `src` composited over `dst` in `mode` at `opacity` (the blend prop's composite).
vec4 qvBlendInto(int mode, vec4 src, vec4 dst, float opacity, vec2 pixel) {
    src.a *= clamp(opacity, 0.0, 1.0);
    return qvComposite(mode, dst, src, pixel);
}

// The plain straight-alpha "over" of `src` on `dst` (a layer without a blend prop).
vec4 qvOver(vec4 src, vec4 dst) {
    vec4 s = clamp(src, 0.0, 1.0);
    vec4 d = clamp(dst, 0.0, 1.0);
    float a = s.a + d.a * (1.0 - s.a);
    vec3 c = a > 0.0 ? (s.rgb * s.a + d.rgb * d.a * (1.0 - s.a)) / a : vec3(0.0);
    return vec4(c, a);
}
