// The loupe: the patch of "_MainTex" centred on "_magnifier_center" (xy, normalised) and
// "_magnifier_size" (xy, the patch in normalised units) enlarged over the whole target; outside
// the source it is opaque black.
#pass 0
#fragment
uniform sampler2D _MainTex;
uniform vec4 _magnifier_center;
uniform vec4 _magnifier_size;
void main() {
    vec2 uv = _magnifier_center.xy + (v_uv - 0.5) * _magnifier_size.xy;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) {
        qv_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    qv_FragColor = texture(_MainTex, uv);
}
