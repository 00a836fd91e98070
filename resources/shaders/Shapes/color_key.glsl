// The colour key of the masks: hue, saturation and value of a pixel, and whether a value lies
// within x +- y of a range vector, softened over z (hue wraps around).
vec3 qvRgbToHsv(vec3 c) {
    float mx = max(c.r, max(c.g, c.b));
    float mn = min(c.r, min(c.g, c.b));
    float d = mx - mn;
    float h = 0.0;
    if (d > 0.0) {
        if (mx == c.r) h = (c.g - c.b) / d;
        else if (mx == c.g) h = 2.0 + (c.b - c.r) / d;
        else h = 4.0 + (c.r - c.g) / d;
        h = fract(h / 6.0 + 1.0);
    }
    return vec3(h, mx > 0.0 ? d / mx : 0.0, mx);
}

float qvInRange(float v, vec4 range, bool wraps) {
    float d = abs(v - range.x);
    if (wraps) d = min(d, 1.0 - d);
    return 1.0 - smoothstep(range.y, range.y + max(range.z, 1e-4), d);
}
