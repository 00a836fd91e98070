// A deformed mesh of a layer (polygon deform, puppet): the picture "_source_puppet" at the rest
// texture coordinates; a media picture is turned by "_tex_rotation" degrees, and one stored top row
// first ("_source_top_first" 1, as media pictures are) is read the right way up.
#state ztest LEqual
#state zwrite on
#state cull off
#state blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
#pass 0
#vertex
out vec2 v_uv;
void main() {
    v_uv = qv_UV;
    gl_Position = qv_MatrixP * (qv_MatrixV * (qv_ObjectToWorld * vec4(qv_Vertex, 1.0)));
}
#fragment
in vec2 v_uv;
uniform sampler2D _source_puppet;
uniform int _tex_rotation;
uniform int _is_image_asset;
uniform int _source_top_first;
vec2 Rotated(vec2 uv) {
    if (_tex_rotation == 90) return vec2(1.0 - uv.y, uv.x);
    if (_tex_rotation == 180) return vec2(1.0 - uv.x, 1.0 - uv.y);
    if (_tex_rotation == 270) return vec2(uv.y, 1.0 - uv.x);
    return uv;
}
void main() {
    vec2 uv = Rotated(v_uv);
    if (_source_top_first == 1) uv.y = 1.0 - uv.y;
    qv_FragColor = texture(_source_puppet, uv);
}
