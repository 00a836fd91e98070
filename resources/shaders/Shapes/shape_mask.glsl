// The shape-mask pass: the layer's picture "_SourceTex" kept where the mask "_Mask" (its alpha) is
// set and transparent elsewhere. With "_show_inner_mask" on, the mask itself is shown for editing:
// the kept part as it is, the cut part as a half-transparent red.
#pass 0 shape_mask
#fragment
uniform sampler2D _SourceTex;
uniform sampler2D _Mask;
uniform int _show_inner_mask;
void main() {
    vec4 c = texture(_SourceTex, v_uv);
    float m = clamp(texture(_Mask, v_uv).a, 0.0, 1.0);
    if (_show_inner_mask == 1) {
        vec4 cut = vec4(1.0, 0.0, 0.0, 0.5);
        float a = c.a * m + cut.a * (1.0 - m);
        vec3 rgb = a > 0.0 ? (c.rgb * c.a * m + cut.rgb * cut.a * (1.0 - m)) / a : vec3(0.0);
        qv_FragColor = vec4(rgb, a);
        return;
    }
    qv_FragColor = vec4(c.rgb, c.a * m);
}
