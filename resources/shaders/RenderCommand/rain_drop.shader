// A running raindrop: a round lens that shows the picture behind it ("_GrabTexture") turned
// upside down and magnified a little, with a bright rim; its alpha fades with the drop's age.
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
uniform float _distortion;
void main() {
    vec2 c = v_uv * 2.0 - 1.0;
    float r2 = dot(c, c);
    if (r2 > 1.0) discard;
    vec2 lens = -c * sqrt(1.0 - r2) * 0.04 * _distortion;
    vec3 behind = texture(_GrabTexture, v_screen + lens).rgb;
    float rim = smoothstep(0.6, 1.0, r2) * 0.35;
    float edge = 1.0 - smoothstep(0.85, 1.0, r2);
    qv_FragColor = vec4(behind + rim, edge * v_color.a);
}
