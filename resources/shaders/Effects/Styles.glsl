// Shared measures of the layer styles: the largest and the mean alpha of a texture on rings around
// a pixel, in render pixels.
float qvRingMaxAlpha(sampler2D tex, vec2 uv, float radius) {
    vec2 px = 1.0 / max(qvRenderSize(), vec2(1.0));
    float m = texture(tex, uv).a;
    for (int ring = 1; ring <= 3; ++ring) {
        float r = radius * float(ring) / 3.0;
        for (int k = 0; k < 16; ++k) {
            float t = float(k) * 0.3926991;
            vec2 q = uv + vec2(cos(t), sin(t)) * r * px;
            if (q.x >= 0.0 && q.y >= 0.0 && q.x <= 1.0 && q.y <= 1.0) m = max(m, texture(tex, q).a);
        }
    }
    return m;
}
float qvRingMeanAlpha(sampler2D tex, vec2 uv, float radius) {
    vec2 px = 1.0 / max(qvRenderSize(), vec2(1.0));
    float sum = texture(tex, uv).a, n = 1.0;
    for (int ring = 1; ring <= 3; ++ring) {
        float r = radius * float(ring) / 3.0;
        for (int k = 0; k < 16; ++k) {
            float t = float(k) * 0.3926991 + float(ring) * 0.2;
            vec2 q = uv + vec2(cos(t), sin(t)) * r * px;
            sum += (q.x >= 0.0 && q.y >= 0.0 && q.x <= 1.0 && q.y <= 1.0) ? texture(tex, q).a : 0.0;
            n += 1.0;
        }
    }
    return sum / n;
}
