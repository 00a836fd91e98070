// The audio line's mesh: "_color", times the UI line texture "_MainTex" along the line when the
// program supplies one ("_use_line_tex").
#pass 0
#state blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
#state ztest Always
#state zwrite off
#state cull off
#vertex
out vec2 v_uv;
uniform vec4 _viewport_ratio;
void main() {
    v_uv = qv_UV;
    vec4 p = qv_ObjectToWorld * vec4(qv_Vertex, 1.0);
    p.xy *= _viewport_ratio.x > 0.0 && _viewport_ratio.y > 0.0 ? _viewport_ratio.xy : vec2(1.0);
    gl_Position = qv_MatrixVP * p;
}
#fragment
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform int _use_line_tex;
uniform vec4 _color;
void main() {
    vec4 c = _color;
    if (_use_line_tex > 0) c *= texture(_MainTex, v_uv);
    qv_FragColor = c;
}
