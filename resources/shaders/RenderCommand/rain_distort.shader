// The trails' smear for the effect: red and green hold the offset across the trail around 0.5,
// alpha how strongly it applies.
#state ztest Always
#state zwrite off
#state cull off
#state blend One OneMinusSrcAlpha One OneMinusSrcAlpha
#pass 0
#vertex
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = qv_UV;
    v_color = qv_Color;
    gl_Position = qv_MatrixP * (qv_MatrixV * (qv_ObjectToWorld * vec4(qv_Vertex, 1.0)));
}
#fragment
in vec2 v_uv;
in vec4 v_color;
uniform float _distortion;
void main() {
    float across = v_uv.x * 2.0 - 1.0;
    float a = clamp(v_color.a * (1.0 - abs(across)) * _distortion, 0.0, 1.0);
    qv_FragColor = vec4(vec2(0.5 + across * 0.5, 0.5) * a, 0.0, a);
}
