// The highlight frame: a border of "_outline_size" canvas units inside the rectangle, whose size in
// canvas units is ("_x_scale", "_y_scale"), so the thickness on screen is the same for any frame.
// "_style" 0 draws all four sides, 1 the top side only; "_blur" softens the inner edge (a fraction
// of the thickness). Vertex layout as the batched UI shader (the tangent is the clip rectangle).
#state blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
#state ztest Always
#state zwrite off
#state cull off
#pass 0
#vertex
out vec2 v_uv;
out vec4 v_color;
out vec4 v_clip;
out vec2 v_screen;
void main() {
    v_uv = qv_UV;
    v_color = qv_Color;
    v_clip = qv_Tangent;
    v_screen = qv_Vertex.xy;
    gl_Position = qv_MatrixVP * qv_ObjectToWorld * vec4(qv_Vertex, 1.0);
}
#fragment
in vec2 v_uv;
in vec4 v_color;
in vec4 v_clip;
in vec2 v_screen;
uniform vec4 _outline_color;
uniform float _blur;
uniform float _outline_size;
uniform float _x_scale;
uniform float _y_scale;
uniform int _style;
void main() {
    if (v_screen.x < v_clip.x || v_screen.y < v_clip.y || v_screen.x > v_clip.z || v_screen.y > v_clip.w) discard;
    float top = (1.0 - v_uv.y) * _y_scale;
    float d = top;
    if (_style == 0) {
        float dx = min(v_uv.x, 1.0 - v_uv.x) * _x_scale;
        float dy = min(v_uv.y, 1.0 - v_uv.y) * _y_scale;
        d = min(dx, dy);
    }
    float soft = max(fwidth(d), 1e-3) + _blur * _outline_size;
    float a = clamp((_outline_size - d) / soft + 0.5, 0.0, 1.0);
    vec4 c = _outline_color * vec4(1.0, 1.0, 1.0, v_color.a);
    c.a *= a;
    if (c.a <= 0.0) discard;
    qv_FragColor = c;
}
