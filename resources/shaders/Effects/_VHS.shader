// Video tape. Pass 0 records the layer on tape: luma and chroma (YIQ) averaged over one cell of the
// tape resolution "_vhs_res", each line pulled sideways by "_jitter" and speckled by "_noise".
// Pass 1 plays it back: the chroma bleeds sideways over "_color_bleed" of a cell more, back to RGB.
// Pass 2 composites "_vhs_buff2" (the tape, the old-TV picture or the layer) with scanlines
// ("_scanlines") and a rolling tracking band ("_tracking"). Pass 3 makes the old-TV picture:
// grey, softened and darkened towards the corners. Everything moves with "_cur_time" only, so a
// frame always looks the same.
#common
#include "Effects/EffectCommon.glsl"
uniform vec4 _vhs_res;
uniform sampler2D _vhs_buff;
uniform sampler2D _vhs_buff2;
uniform float _cur_time;
uniform float _jitter;
uniform float _noise;
uniform float _color_bleed;
uniform float _scanlines;
uniform float _tracking;

float qvVhsHash(vec2 p) {
    uvec2 u = uvec2(ivec2(floor(p))) * uvec2(1597334673u, 3812015801u);
    uint h = (u.x ^ u.y) * 1597334677u;
    h ^= h >> 16;
    return float(h & 0xffffffu) / 16777215.0;
}
// The frame number the tape look is seeded with.
float qvVhsFrame() { return floor(_cur_time * 30.0); }
vec2 qvTapeCells() { return max(_vhs_res.xy, vec2(1.0)); }

vec3 qvToYiq(vec3 c) {
    return vec3(dot(c, vec3(0.299, 0.587, 0.114)), dot(c, vec3(0.596, -0.274, -0.322)), dot(c, vec3(0.211, -0.523, 0.312)));
}
vec3 qvFromYiq(vec3 y) {
    return vec3(y.x + 0.956 * y.y + 0.621 * y.z, y.x - 0.272 * y.y - 0.647 * y.z, y.x - 1.106 * y.y + 1.703 * y.z);
}
#pass 0 record
#fragment
void main() {
    vec2 cells = qvTapeCells();
    float line = floor(v_uv.y * cells.y);
    float shift = (qvVhsHash(vec2(line, qvVhsFrame())) - 0.5) * clamp(_jitter, 0.0, 1.0) * 2.0 / cells.x;
    vec2 cell = (floor(vec2(v_uv.x + shift, v_uv.y) * cells) + 0.5) / cells;
    // Four samples across the cell stand for the tape's limited bandwidth.
    vec4 sum = vec4(0.0);
    for (int k = 0; k < 4; ++k) sum += qvSource(clamp(cell + vec2((float(k) - 1.5) * 0.25 / cells.x, 0.0), 0.0, 1.0));
    sum *= 0.25;
    vec3 yiq = qvToYiq(sum.rgb);
    yiq.x += (qvVhsHash(v_uv * qvRenderSize() + qvVhsFrame() * 17.0) - 0.5) * clamp(_noise, 0.0, 1.0) * 0.3;
    // Chroma is stored around 0.5 so that the 8-bit buffer keeps its sign.
    qv_FragColor = vec4(yiq.x, yiq.yz + 0.5, sum.a);
}
#pass 1 play
#fragment
void main() {
    vec2 cells = qvTapeCells();
    vec4 here = texture(_vhs_buff, v_uv);
    float reach = clamp(_color_bleed, 0.0, 1.0) * 4.0 / cells.x;
    vec2 chroma = vec2(0.0);
    for (int k = 0; k < 5; ++k) chroma += texture(_vhs_buff, v_uv - vec2(reach * float(k) / 4.0, 0.0)).yz;
    vec3 rgb = qvFromYiq(vec3(here.x, chroma / 5.0 - 0.5));
    qv_FragColor = vec4(clamp(rgb, 0.0, 1.0), here.a);
}
#pass 2 composite
#fragment
void main() {
    vec2 uv = v_uv;
    float band = fract(_cur_time * 0.25) * 1.4 - 0.2; // the tracking band rolls up the frame
    float inBand = 1.0 - smoothstep(0.0, 0.06, abs(uv.y - band));
    float tracking = clamp(_tracking, 0.0, 1.0) * inBand;
    uv.x += tracking * (qvVhsHash(vec2(floor(uv.y * qvRenderSize().y), qvVhsFrame())) - 0.5) * 0.05;
    vec4 c = texture(_vhs_buff2, clamp(uv, 0.0, 1.0));
    c.rgb += tracking * 0.5 * qvVhsHash(uv * qvRenderSize() + qvVhsFrame());
    // Dark lines two render pixels wide, every four: still alternating in a half-size preview.
    float lines = step(0.5, fract(v_uv.y * qvRenderSize().y / 4.0));
    c.rgb *= 1.0 - clamp(_scanlines, 0.0, 1.0) * 0.5 * lines;
    qv_FragColor = qvEffectOut(clamp(c, 0.0, 1.0), v_uv);
}
#pass 3 old tv
#fragment
void main() {
    vec2 px = qvTexel();
    vec4 sum = vec4(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) sum += qvSource(clamp(v_uv + vec2(float(x), float(y)) * px, 0.0, 1.0));
    sum /= 9.0;
    float grey = qvLuma(sum.rgb);
    vec2 d = v_uv - 0.5;
    float dim = 1.0 - 0.8 * dot(d, d);
    qv_FragColor = vec4(vec3(grey * dim), sum.a);
}
