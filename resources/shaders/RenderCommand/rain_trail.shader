// The wet trail a raindrop leaves: the picture behind it, slightly clearer and brighter towards
// the drop, fading out along the tail.
#state ztest Always
#state zwrite off
#state cull off
#state blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
#pass 0
#vertex
out vec2 v_uv;
out vec4 v_color;
out vec2 v_screen;
void main() {
    v_uv = qv_UV;
    v_color = qv_Color;
    gl_Position = qv_MatrixP * (qv_MatrixV * (qv_ObjectToWorld * vec4(qv_Vertex, 1.0)));
    v_screen = gl_Position.xy / gl_Position.w * 0.5 + 0.5;
}
#fragment
in vec2 v_uv;
in vec4 v_color;
in vec2 v_screen;
uniform sampler2D _GrabTexture;
void main() {
    float across = 1.0 - abs(v_uv.x * 2.0 - 1.0);
    vec3 behind = texture(_GrabTexture, v_screen).rgb * 1.08;
    qv_FragColor = vec4(behind, v_color.a * across * 0.6);
}
