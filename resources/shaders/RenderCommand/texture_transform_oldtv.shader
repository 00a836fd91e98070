// The old television's screen: "_tex_source" placed as "texture_transform" places it, looked up
// through the curved-screen map "_tex_map" (its red and green give the picture coordinate) and
// cut by "_mask".
#pass 0
#fragment
uniform sampler2D _tex_source;
uniform sampler2D _tex_map;
uniform sampler2D _mask;
uniform vec4 _tex_offset;
uniform vec4 _tex_scale;
void main() {
    vec2 s = vec2(_tex_scale.x == 0.0 ? 1.0 : _tex_scale.x, _tex_scale.y == 0.0 ? 1.0 : _tex_scale.y);
    vec4 map = texture(_tex_map, v_uv);
    vec2 at = map.a > 0.0 ? map.rg : v_uv;
    vec2 uv = (at - 0.5) / s + 0.5 - _tex_offset.xy;
    vec4 c = texture(_tex_source, clamp(uv, 0.0, 1.0));
    qv_FragColor = vec4(c.rgb, c.a * texture(_mask, v_uv).r);
}
