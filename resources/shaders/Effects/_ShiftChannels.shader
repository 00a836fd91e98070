// Each output channel taken from a chosen source: 0 red, 1 green, 2 blue, 3 alpha, 4 luminance,
// 5 full (1), 6 off (0).
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform int _take_red_from;
uniform int _take_green_from;
uniform int _take_blue_from;
uniform int _take_alpha_from;
float qvPick(vec4 c, int k) {
    if (k == 0) return c.r;
    if (k == 1) return c.g;
    if (k == 2) return c.b;
    if (k == 3) return c.a;
    if (k == 4) return qvLuma(c.rgb);
    if (k == 5) return 1.0;
    return 0.0;
}
void main() {
    vec4 c = qvSource(v_uv);
    vec4 o = vec4(qvPick(c, _take_red_from), qvPick(c, _take_green_from), qvPick(c, _take_blue_from), qvPick(c, _take_alpha_from));
    qv_FragColor = qvEffectOut(o, v_uv);
}
