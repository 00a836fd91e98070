// The roto-brush pass: with "_has_mask" 1 the layer keeps only where "_rotomask" (red) is set;
// without a learned mask the layer is drawn unchanged.
#pass 0
#fragment
uniform sampler2D _SourceTex;
uniform sampler2D _rotomask;
uniform int _has_mask;

void main() {
    vec4 c = texture(_SourceTex, v_uv);
    if (_has_mask == 1) c.a *= clamp(texture(_rotomask, v_uv).r, 0.0, 1.0);
    qv_FragColor = c;
}
