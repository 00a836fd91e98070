// The particles of a particle prop: one quad per particle (UV -1..1 across it after the vertex
// step) cut to "_shape" (0 square, 1 ellipse, 2 triangle, 3 heart, 4 shard, 5 glass, 6 leaf,
// 7 petal), coloured by its particle colour times the layer's picture ("_MainTex") around the
// texture coordinate it carries in its tangent (a patch "_UVRange" wide), then given the
// material look over a slightly domed normal.
#state ztest LEqual
#state zwrite on
#state cull off
#state blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
#pass 0
#vertex
out vec4 v_color;
out vec2 v_quad;
out vec2 v_tex;
out vec3 v_view;
out mat3 v_frame;
void main() {
    vec4 world = qv_ObjectToWorld * vec4(qv_Vertex, 1.0);
    v_color = qv_Color;
    v_quad = qv_UV * 2.0 - 1.0;
    v_tex = qv_Tangent.xy;
    v_frame = mat3(qv_ObjectToWorld);
    vec4 eye = qv_MatrixV * world;
    v_view = normalize((inverse(qv_MatrixV) * vec4(eye.xyz, 0.0)).xyz);
    gl_Position = qv_MatrixP * eye;
}
#fragment
#include "Include/GeneratorLook.glsl"
in vec4 v_color;
in vec2 v_quad;
in vec2 v_tex;
in vec3 v_view;
in mat3 v_frame;
uniform sampler2D _MainTex;
uniform int _has_tex;
uniform int _shape;
uniform float _UVRange;

bool Inside(vec2 p) {
    float x = p.x, y = p.y;
    if (_shape == 1) return dot(p, p) <= 1.0;
    if (_shape == 2) return y >= -0.5 && abs(x) * 1.7320508 <= 1.0 - y;
    if (_shape == 3) {
        vec2 q = vec2(x, y + 0.25) * 1.25;
        float a = dot(q, q) - 1.0;
        return a * a * a - q.x * q.x * q.y * q.y * q.y <= 0.0;
    }
    if (_shape == 4) return abs(x - 0.25 * y) * 2.2 + abs(y) <= 1.0;
    if (_shape == 5) return y >= -0.8 + 0.3 * x && x >= -0.7 + 0.2 * y && x + y <= 0.9;
    if (_shape == 6) return length(p - vec2(0.55, 0.0)) <= 1.0 && length(p + vec2(0.55, 0.0)) <= 1.0;
    if (_shape == 7) return abs(x) <= 0.75 * sqrt(max(1.0 - y, 0.0)) * sqrt(max(1.0 + y, 0.0)) * (0.55 + 0.45 * (1.0 - y) * 0.5);
    return true;
}

void main() {
    if (!Inside(v_quad)) discard;
    vec4 c = v_color;
    if (_has_tex == 1) c *= texture(_MainTex, v_tex + v_quad * 0.5 * _UVRange);
    if (c.a <= 0.004) discard;
    vec3 n = v_frame * normalize(vec3(v_quad * 0.6, -1.0));
    qv_FragColor = vec4(GeneratorLook(c.rgb, n, v_view), c.a);
}
