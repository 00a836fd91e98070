// A device screen's picture: "_tex_source" scaled by "_tex_scale" about the centre and moved by
// "_tex_offset"; outside the picture stays transparent.
#pass 0
#fragment
uniform sampler2D _tex_source;
uniform vec4 _tex_offset;
uniform vec4 _tex_scale;
void main() {
    vec2 s = vec2(_tex_scale.x == 0.0 ? 1.0 : _tex_scale.x, _tex_scale.y == 0.0 ? 1.0 : _tex_scale.y);
    vec2 uv = (v_uv - 0.5) / s + 0.5 - _tex_offset.xy;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) {
        qv_FragColor = vec4(0.0);
        return;
    }
    qv_FragColor = texture(_tex_source, uv);
}
