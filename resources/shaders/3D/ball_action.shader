// The ball field: copy id (vertex colour r x "_obj_count" + "_obj_offset") picks its grid cell of
// "_grid_unit" pixels over the "_rt_width" x "_rt_height" image; the object sits on the cell's
// centre in the layer plane (x -0.5..0.5), sized by "_ball_size", turned by "_rotation", pushed
// along "_direction" by "_scatter", and shows the image's colour there ("_MainTex").
#state ztest LEqual
#state zwrite on
#state cull off
#pass 0
#vertex
uniform sampler2D _MainTex;
uniform int _obj_count;
uniform int _obj_offset;
uniform float _grid_unit;
uniform float _rt_width;
uniform float _rt_height;
uniform float _ball_size;
uniform float _rotation;
uniform float _scatter;
uniform vec4 _direction;
uniform float _seed;
out vec4 v_color;
out vec3 v_normal;
float Hash(float n) { return fract(sin(n * 12.9898 + _seed * 78.233) * 43758.5453); }
void main() {
    int id = int(floor(qv_Color.r * float(_obj_count) + 0.5)) + _obj_offset;
    int cols = int(ceil(_rt_width / max(_grid_unit, 1.0)));
    int rows = int(ceil(_rt_height / max(_grid_unit, 1.0)));
    vec2 cell = vec2(float(id % max(cols, 1)), float(id / max(cols, 1)));
    vec2 uv = (cell + 0.5) * _grid_unit / vec2(_rt_width, _rt_height);
    float aspect = _rt_height / max(_rt_width, 1.0);
    float r = 0.5 * _ball_size * _grid_unit / max(_rt_width, 1.0);
    float a = radians(_rotation);
    mat3 turn = mat3(cos(a), 0.0, -sin(a), 0.0, 1.0, 0.0, sin(a), 0.0, cos(a));
    vec3 centre = vec3(uv.x - 0.5, (uv.y - 0.5) * aspect, 0.0);
    vec3 away = normalize(_direction.xyz + vec3(Hash(float(id)) - 0.5, Hash(float(id) + 7.0) - 0.5, 0.0) + 1e-5);
    centre += away * _scatter * Hash(float(id) + 3.0);
    vec3 p = centre + turn * qv_Vertex * r;
    if (id >= cols * rows) p = vec3(1e6);
    v_color = textureLod(_MainTex, uv, 0.0);
    v_normal = normalize(mat3(qv_ObjectToWorld) * (turn * qv_Normal));
    gl_Position = qv_MatrixVP * qv_ObjectToWorld * vec4(p, 1.0);
}
#fragment
in vec4 v_color;
in vec3 v_normal;
uniform float _opacity;
void main() {
    float d = 0.35 + 0.65 * abs(dot(normalize(v_normal), normalize(vec3(-0.4, 0.6, -0.7))));
    if (v_color.a <= 0.001) discard;
    qv_FragColor = vec4(v_color.rgb * d, v_color.a * _opacity);
}
