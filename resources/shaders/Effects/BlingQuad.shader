// A sparkle sprite quad: the sprite "_MainTex" tinted by the point's colour (vertex colour) and
// "_color", scaled by "_intensity", added over what is drawn.
#pass 0
#state blend One One
#state ztest Always
#state zwrite off
#state cull off
#vertex
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = qv_UV;
    v_color = qv_Color;
    gl_Position = qv_MatrixVP * qv_ObjectToWorld * vec4(qv_Vertex, 1.0);
}
#fragment
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D _MainTex;
uniform vec4 _color;
uniform float _intensity;
void main() {
    float a = texture(_MainTex, v_uv).a;
    vec3 c = mix(v_color.rgb, vec3(1.0), 0.5) * _color.rgb * a * max(_intensity, 0.0);
    qv_FragColor = vec4(c, a);
}
