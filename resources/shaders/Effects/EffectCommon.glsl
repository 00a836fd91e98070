// What every effect pass receives from its host: the layer image, the inner mask and the sizes.
uniform sampler2D _SourceTex;
uniform sampler2D _Mask;
uniform int _use_inner_mask;
uniform vec4 _resolution;

vec4 qvSource(vec2 uv) { return texture(_SourceTex, uv); }

// The full render size; the layer image's own size before the host has set it.
vec2 qvRenderSize() {
    return _resolution.x > 0.0 && _resolution.y > 0.0 ? _resolution.xy : vec2(textureSize(_SourceTex, 0));
}

// One render pixel in uv units.
vec2 qvTexel() { return 1.0 / max(qvRenderSize(), vec2(1.0)); }

// Width over height of the render.
float qvAspect() { vec2 s = max(qvRenderSize(), vec2(1.0)); return s.x / s.y; }

float qvLuma(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

// The effect's colour where the inner mask covers the pixel (the mask's alpha), the layer elsewhere.
vec4 qvEffectOut(vec4 effect, vec2 uv) {
    if (_use_inner_mask <= 0) return effect;
    float m = clamp(texture(_Mask, uv).a, 0.0, 1.0);
    return mix(qvSource(uv), effect, m);
}

// Straight-alpha "s over d".
vec4 qvOver(vec4 s, vec4 d) {
    s = clamp(s, 0.0, 1.0);
    d = clamp(d, 0.0, 1.0);
    float a = s.a + d.a * (1.0 - s.a);
    vec3 c = a > 0.0 ? (s.rgb * s.a + d.rgb * d.a * (1.0 - s.a)) / a : vec3(0.0);
    return vec4(c, a);
}

// Samples outside the picture are transparent.
vec4 qvSourceClamped(vec2 uv) {
    return (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) ? vec4(0.0) : qvSource(uv);
}
