// A shatter streak: a bright core line along the quad's middle with a soft halo that spreads as
// far as the quad is wide, fading towards its ends; the vertex colour gives its colour and, in
// alpha, its fade.
#state ztest Always
#state zwrite off
#state cull off
#state blend SrcAlpha One One One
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
void main() {
    float x = abs(v_uv.x * 2.0 - 1.0);
    float along = smoothstep(0.0, 0.15, v_uv.y) * smoothstep(0.0, 0.15, 1.0 - v_uv.y);
    float glow = (exp(-x * 60.0) + 0.25 * exp(-x * 12.0)) * (1.0 - x) * along;
    qv_FragColor = vec4(v_color.rgb, v_color.a * glow);
}
