// The particles of a particle prop, drawn from the simulation's state targets: copy i of the
// combined quad mesh (vertex colour r = i / copies) is the particle in column i of the row
// "_BufferOffset".y, placed at its position, turned by its rotation and sized between
// "_ScaleMin" and "_ScaleMax" (a dead one draws nothing). Each quad is cut to its shape (keyword
// QV_SHAPE1 ellipse, 2 triangle, 3 heart, 4 shard, 5 glass, 6 leaf, 7 petal; none square), coloured by "_ColorMode"
// (0 "_Color", 1 a random blend to "_Color2", 2 either at random), faded over its life with
// "_FadeInOut", times the layer's picture ("_MainTex") around its texture coordinate moved by
// "_UVOffset" and a random step up to "_UVRandomness" (a patch "_UVRange" wide), then given the
// material look over a slightly domed normal. Pass 1 writes linear eye depth, pass 2 screen-space
// motion from "_PreviousM" to "_CurM".
// QV_ONE_COLOUR: the layer's picture is "_PictureColour" at every pixel (a fill), taken in place of
// sampling it: the same colour, without a texture fetch for every covered pixel.
// QV_LOOK: the material look is on (types 1 to 3); without it the look's work is left out, which a
// software rasterizer would otherwise do for every covered pixel whatever the type. The shape is a
// keyword for the same reason: a branch on a uniform runs every shape's test for every pixel.
#keywords QV_LOOK QV_ONE_COLOUR QV_SHAPE1 QV_SHAPE2 QV_SHAPE3 QV_SHAPE4 QV_SHAPE5 QV_SHAPE6 QV_SHAPE7
#state ztest LEqual
#state zwrite on
#state cull off
#common
#include "Include/ParticleRandom.glsl"
uniform sampler2D _PositionBuffer;
uniform sampler2D _UVBuffer;
uniform sampler2D _RotationBuffer;
uniform sampler2D _MainTex;
uniform vec4 _PictureColour;
uniform vec4 _BufferOffset;
uniform float _ScaleMin;
uniform float _ScaleMax;
uniform int _RandomSeed;
uniform int _ColorMode;
uniform vec4 _Color;
uniform vec4 _Color2;
uniform int _FadeInOut;
uniform vec4 _UVOffset;
uniform float _UVRandomness;
uniform float _UVRange;

bool Inside(vec2 p) {
    float x = p.x, y = p.y;
#if defined(QV_SHAPE1)
    return dot(p, p) <= 1.0;
#elif defined(QV_SHAPE2)
    return y >= -0.5 && abs(x) * 1.7320508 <= 1.0 - y;
#elif defined(QV_SHAPE3)
    vec2 q = vec2(x, y + 0.25) * 1.25;
    float a = dot(q, q) - 1.0;
    return a * a * a - q.x * q.x * q.y * q.y * q.y <= 0.0;
#elif defined(QV_SHAPE4)
    return abs(x - 0.25 * y) * 2.2 + abs(y) <= 1.0;
#elif defined(QV_SHAPE5)
    return y >= -0.8 + 0.3 * x && x >= -0.7 + 0.2 * y && x + y <= 0.9;
#elif defined(QV_SHAPE6)
    return length(p - vec2(0.55, 0.0)) <= 1.0 && length(p + vec2(0.55, 0.0)) <= 1.0;
#elif defined(QV_SHAPE7)
    return abs(x) <= 0.75 * sqrt(max(1.0 - y, 0.0)) * sqrt(max(1.0 + y, 0.0)) * (0.55 + 0.45 * (1.0 - y) * 0.5);
#else
    return true;
#endif
}

#pass 0
#state blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
#vertex
#include "Include/ParticlePlace.glsl"
out vec4 v_color;
out vec2 v_quad;
out vec2 v_tex;
#ifdef QV_LOOK
out vec3 v_view;
out mat3 v_frame;
#endif
void main() {
    Placed o = Place();
    v_color = o.colour;
    v_quad = o.quad;
    v_tex = o.tex;
    vec4 eye = qv_MatrixV * qv_ObjectToWorld * vec4(o.local, 1.0);
#ifdef QV_LOOK
    v_frame = mat3(qv_ObjectToWorld);
    // The view turned back into the world (a camera's view matrix is a rigid turn and move).
    v_view = normalize(transpose(mat3(qv_MatrixV)) * eye.xyz);
#endif
    gl_Position = o.alive ? qv_MatrixP * eye : vec4(2.0, 2.0, 2.0, 1.0);
}
#fragment
in vec4 v_color;
in vec2 v_quad;
in vec2 v_tex;
#ifdef QV_LOOK
#include "Include/GeneratorLook.glsl"
in vec3 v_view;
in mat3 v_frame;
#endif

void main() {
    if (!Inside(v_quad)) discard;
#ifdef QV_ONE_COLOUR
    vec4 c = v_color * _PictureColour;
#else
    vec4 c = v_color * texture(_MainTex, v_tex + v_quad * 0.5 * _UVRange);
#endif
    if (c.a <= 0.004) discard;
#ifdef QV_LOOK
    vec3 n = v_frame * normalize(vec3(v_quad * 0.6, -1.0));
    qv_FragColor = vec4(GeneratorLook(c.rgb, n, v_view), c.a);
#else
    qv_FragColor = c;
#endif
}
#pass 1
#vertex
#include "Include/ParticlePlace.glsl"
out vec2 v_quad;
out float v_depth;
void main() {
    Placed o = Place();
    v_quad = o.quad;
    vec4 eye = qv_MatrixV * qv_ObjectToWorld * vec4(o.local, 1.0);
    v_depth = -eye.z;
    gl_Position = o.alive ? qv_MatrixP * eye : vec4(2.0, 2.0, 2.0, 1.0);
}
#fragment
in vec2 v_quad;
in float v_depth;
void main() {
    if (!Inside(v_quad)) discard;
    qv_FragColor = vec4(v_depth, 0.0, 0.0, 1.0);
}
#pass 2
#vertex
#include "Include/ParticlePlace.glsl"
uniform mat4 _CurM;
uniform mat4 _PreviousM;
out vec2 v_quad;
out vec4 v_cur;
out vec4 v_prev;
void main() {
    Placed o = Place();
    v_quad = o.quad;
    v_cur = qv_MatrixVP * _CurM * vec4(o.local, 1.0);
    v_prev = qv_MatrixVP * _PreviousM * vec4(o.local, 1.0);
    gl_Position = o.alive ? v_cur : vec4(2.0, 2.0, 2.0, 1.0);
}
#fragment
in vec2 v_quad;
in vec4 v_cur;
in vec4 v_prev;
void main() {
    if (!Inside(v_quad)) discard;
    qv_FragColor = vec4((v_cur.xy / v_cur.w - v_prev.xy / v_prev.w) * 0.5, 0.0, 1.0);
}
