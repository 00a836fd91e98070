// Tessellated vector paths in their vertex colours (linear fill or stroke colour, straight alpha).
// Pass 0 draws straight into a cleared target: no blending, so the overlapping pieces of a stroke
// write the same value once. Pass 1 draws into the 3D scene: blended, and the depth test lets only
// the first piece at a sample through, so overlaps do not darken. Pass 2 writes premultiplied
// colour into a multisampled target, so that the resolve averages edge samples correctly, and
// pass 3 (a blit) turns the resolved picture back into straight colour.
#state cull off
#pass 0 flat
#vertex
out vec4 v_color;
void main() { v_color = qv_Color; gl_Position = qv_MatrixVP * qv_ObjectToWorld * vec4(qv_Vertex, 1.0); }
#fragment
in vec4 v_color;
void main() { qv_FragColor = v_color; }
#pass 1 scene
#state blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
#state ztest Less
#state zwrite on
#vertex
out vec4 v_color;
void main() { v_color = qv_Color; gl_Position = qv_MatrixVP * qv_ObjectToWorld * vec4(qv_Vertex, 1.0); }
#fragment
in vec4 v_color;
void main() { qv_FragColor = v_color; }
#pass 2 premultiplied
#vertex
out vec4 v_color;
void main() { v_color = qv_Color; gl_Position = qv_MatrixVP * qv_ObjectToWorld * vec4(qv_Vertex, 1.0); }
#fragment
in vec4 v_color;
void main() { qv_FragColor = vec4(v_color.rgb * v_color.a, v_color.a); }
#pass 3 unpremultiply
#fragment
uniform sampler2D _MainTex;
void main() {
    vec4 c = texture(_MainTex, v_uv);
    qv_FragColor = c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0);
}
