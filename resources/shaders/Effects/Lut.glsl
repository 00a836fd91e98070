// A 16 x 16 x 16 colour table laid out as a 256 x 16 strip: blue picks one of 16 squares along x,
// red runs across a square, green up the strip. Trilinear: bilinear inside two neighbouring
// squares, mixed by blue.
uniform sampler2D _lut;
uniform float _blend;

vec3 qvLutLookup(vec3 c) {
    const float n = 16.0;
    c = clamp(c, 0.0, 1.0);
    float slice = c.b * (n - 1.0);
    float s0 = floor(slice);
    float s1 = min(s0 + 1.0, n - 1.0);
    vec2 inSquare = (c.rg * (n - 1.0) + 0.5) / n; // texel centres inside one square
    vec2 uv0 = vec2((s0 + inSquare.x) / n, inSquare.y);
    vec2 uv1 = vec2((s1 + inSquare.x) / n, inSquare.y);
    return mix(texture(_lut, uv0).rgb, texture(_lut, uv1).rgb, slice - s0);
}

vec4 qvLutGrade(vec4 c) { return vec4(mix(c.rgb, qvLutLookup(c.rgb), clamp(_blend, 0.0, 1.0)), c.a); }
