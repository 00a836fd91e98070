// Poly trace: pass 0 marks the analysis image's seeding area (alpha: where the layer is visible
// and brighter than "_threshold"); pass 1 lays the drawn cells "_poly_tex" over the layer
// "_ori_source", "_amount" of the way.
#common
#include "Effects/EffectCommon.glsl"
uniform sampler2D _MainTex;
uniform sampler2D _ori_source;
uniform sampler2D _poly_tex;
uniform float _threshold;
uniform float _amount;
#pass 0 analysis
#fragment
void main() {
    vec4 c = texture(_MainTex, v_uv);
    float mark = c.a * step(_threshold, qvLuma(c.rgb) + 1e-4);
    qv_FragColor = vec4(c.rgb, mark);
}
#pass 1 compose
#fragment
void main() {
    vec4 ori = texture(_ori_source, v_uv);
    vec4 cells = texture(_poly_tex, v_uv);
    vec4 c = mix(ori, vec4(cells.rgb, max(cells.a, ori.a)), clamp(_amount, 0.0, 1.0) * step(0.001, cells.a));
    qv_FragColor = qvEffectOut(c, v_uv);
}
