// The fragment side of the particle simulation's passes (3D/particulate_kernel.shader): its
// inputs, births, emitters, turbulence and rotations.
uniform sampler2D _PositionBuffer;
uniform sampler2D _UVBuffer;
uniform sampler2D _VelocityBuffer;
uniform sampler2D _RotationBuffer;
uniform int _emitter_type;
uniform vec4 _EmitterPos;
uniform vec4 _EmitterSize;
uniform int _path_seg_count;
uniform vec4 _path_p0s[100];
uniform vec4 _path_p1s[100];
uniform float _random_position;
uniform vec4 _LifeParams;
uniform vec4 _Direction;
uniform vec4 _SpeedParams;
uniform vec4 _Acceleration;
uniform vec4 _SpinParams;
uniform vec4 _NoiseParams;
uniform vec4 _NoiseOffset;
uniform vec4 _Config;
uniform float _width;
uniform float _height;
uniform int _MaskCount;
uniform int _MaskWidth;
uniform sampler2D _MaskBuffer;
uniform int _buffer_width;
uniform int _emit_first;
uniform int _emit_count;
uniform int _pool;
uniform int _step;

#include "Include/ParticleRandom.glsl"

ivec2 Texel() { return ivec2(gl_FragCoord.xy); }
int Slot() { return Texel().y * _buffer_width + Texel().x; }
bool BornNow(int slot) {
    if (slot >= _pool || _emit_count <= 0) return false;
    // Both lie in 0 .. pool - 1 (a remainder of a negative number is left open in GLSL).
    int d = slot - _emit_first;
    if (d < 0) d += _pool;
    return d < _emit_count;
}
// The seed of the particle born in this slot at this step.
uint BirthSeed(int slot) { return Hash(uint(slot) * 0x85ebca6bu ^ Hash(uint(_step) + uint(_Config.y) * 0x27d4eb2fu)); }
float Aspect() { return _height / max(_width, 1.0); }

vec3 BirthPosition(uint s) {
    vec3 r = vec3(Rand(s, 1u), Rand(s, 2u), Rand(s, 3u));
    if (_emitter_type == 0) return _EmitterPos.xyz * 0.5 + (r - 0.5) * _EmitterSize.xyz;
    if (_emitter_type == 1) {
        vec3 jitter = (vec3(Rand(s, 4u), Rand(s, 5u), Rand(s, 6u)) * 2.0 - 1.0) * _random_position;
        int n = min(_path_seg_count, 99);
        if (n <= 0) return jitter;
        int i = min(int(r.x * float(n)), n - 1);
        float t = r.y, u = 1.0 - t;
        vec2 a = _path_p0s[i].xy, b = _path_p0s[i].zw, c = _path_p1s[i].zw, d = _path_p1s[i].xy;
        vec2 p = u * u * u * a + 3.0 * u * u * t * b + 3.0 * u * t * t * c + t * t * t * d;
        return vec3(p, 0.0) + jitter;
    }
    // A mask entry: the centre of a passing pixel (xy) and half its size (zw).
    int e = min(int(r.x * float(_MaskCount)), _MaskCount - 1);
    vec4 m = texelFetch(_MaskBuffer, ivec2(e % _MaskWidth, e / _MaskWidth), 0);
    return vec3(m.xy + (vec2(r.y, r.z) * 2.0 - 1.0) * m.zw, 0.0);
}
bool CanBear() { return _emitter_type < 2 || _MaskCount > 0; }

vec3 BirthVelocity(uint s) {
    float speed = _SpeedParams.x * (1.0 - _SpeedParams.y * Rand(s, 7u));
    // The layer's own units: the inputs come scaled by its height over its width.
    vec3 v = _Direction.xyz * speed / max(Aspect(), 1e-6);
    // Turned about a random axis by up to the spread times half a turn.
    vec3 axis = vec3(Rand(s, 8u), Rand(s, 9u), Rand(s, 10u)) * 2.0 - 1.0;
    float turn = Rand(s, 11u) * clamp(_Direction.w, 0.0, 1.0) * 3.1415927;
    if (dot(axis, axis) > 1e-8 && dot(v, v) > 1e-12) {
        vec3 k = normalize(axis);
        v = v * cos(turn) + cross(k, v) * sin(turn) + k * dot(k, v) * (1.0 - cos(turn));
    }
    return v;
}

vec4 QuatZ(float half_angle) { return vec4(0.0, 0.0, sin(half_angle), cos(half_angle)); }
vec4 QuatMul(vec4 a, vec4 b) { return vec4(a.w * b.xyz + b.w * a.xyz + cross(a.xyz, b.xyz), a.w * b.w - dot(a.xyz, b.xyz)); }

// Smooth 3D gradient noise, about -1 .. 1.
vec3 Gradient(vec3 c) {
    uint h = Hash(uint(int(c.x) + 4096) * 73856093u ^ uint(int(c.y) + 4096) * 19349663u ^ uint(int(c.z) + 4096) * 83492791u);
    return vec3(Rand(h, 1u), Rand(h, 2u), Rand(h, 3u)) * 2.0 - 1.0;
}
float Noise(vec3 p) {
    vec3 i = floor(p), f = p - i;
    vec3 w = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    float n000 = dot(Gradient(i), f), n100 = dot(Gradient(i + vec3(1, 0, 0)), f - vec3(1, 0, 0));
    float n010 = dot(Gradient(i + vec3(0, 1, 0)), f - vec3(0, 1, 0)), n110 = dot(Gradient(i + vec3(1, 1, 0)), f - vec3(1, 1, 0));
    float n001 = dot(Gradient(i + vec3(0, 0, 1)), f - vec3(0, 0, 1)), n101 = dot(Gradient(i + vec3(1, 0, 1)), f - vec3(1, 0, 1));
    float n011 = dot(Gradient(i + vec3(0, 1, 1)), f - vec3(0, 1, 1)), n111 = dot(Gradient(i + vec3(1, 1, 1)), f - vec3(1, 1, 1));
    return 2.0 * mix(mix(mix(n000, n100, w.x), mix(n010, n110, w.x), w.y), mix(mix(n001, n101, w.x), mix(n011, n111, w.x), w.y), w.z);
}
vec3 Turbulence(vec3 p) {
    vec3 q = p * _NoiseParams.x * 10.0 + _NoiseOffset.xyz;
    return vec3(Noise(q), Noise(q + vec3(31.7, 0.0, 0.0)), Noise(q + vec3(0.0, 57.1, 0.0)));
}

// The state of a slot born now; an unborn slot holds a dead particle (life 0 or below).
vec4 NewPosition(int slot) {
    if (!BornNow(slot) || !CanBear()) return vec4(0.0, 0.0, 0.0, -1.0);
    return vec4(BirthPosition(BirthSeed(slot)), 1.0);
}
vec4 NewUV(vec4 position) {
    uint s = BirthSeed(Slot());
    return vec4(position.x + 0.5, position.y / max(Aspect(), 1e-6) + 0.5, Rand(s, 12u), 0.0);
}
vec4 NewVelocity() {
    uint s = BirthSeed(Slot());
    // Lifetimes spread evenly between the shortest and the longest (not the ageing rates).
    float life = mix(1.0 / max(_LifeParams.x, 1e-6), 1.0 / max(_LifeParams.y, 1e-6), Rand(s, 13u));
    return vec4(BirthVelocity(s), 1.0 / life);
}
vec4 NewRotation() {
    uint s = BirthSeed(Slot());
    return QuatZ(_SpinParams.x * (1.0 - clamp(_SpinParams.z, 0.0, 1.0) * Rand(s, 14u)));
}
bool Fresh() { return BornNow(Slot()) && CanBear(); }
