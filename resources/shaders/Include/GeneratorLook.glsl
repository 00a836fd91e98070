// The lighting looks of the particle, ball and 3D text props' "_material" list: "_material_type"
// 0 keeps the colour, 1 shades it with the matcap "_mat_cap" by the normal turned by "_WorldToObject",
// 2 and 3 with the environment cube map "_cube" or the panorama "_panoramic_texture" along the
// reflected view ray. "_reflection_mode" 0 multiplies the look in by "_diffusion", 1 adds it.
uniform int _material_type;
uniform sampler2D _mat_cap;
uniform samplerCube _cube;
uniform sampler2D _panoramic_texture;
uniform mat4 _WorldToObject;
uniform float _reflection;
uniform float _diffusion;
uniform int _reflection_mode;

// The look of kind `type` (1 matcap, 2 environment, 3 panorama; any other keeps `base`).
vec3 GeneratorLookOf(int type, vec3 base, vec3 worldNormal, vec3 view) {
    if (type < 1 || type > 3) return base;
    vec3 n = normalize((_WorldToObject * vec4(normalize(worldNormal), 0.0)).xyz);
    vec3 light;
    if (type == 1) {
        light = texture(_mat_cap, n.xy * 0.5 + 0.5).rgb;
    } else if (type == 2) {
        light = texture(_cube, reflect(view, n)).rgb;
    } else {
        vec3 r = reflect(view, n);
        // Pictures and video frames alike are stored top row first: the zenith is v = 0.
        vec2 pano = vec2(atan(r.x, r.z) / 6.2831853 + 0.5, acos(clamp(r.y, -1.0, 1.0)) / 3.1415927);
        light = texture(_panoramic_texture, pano).rgb;
    }
    light *= max(_reflection, 0.0);
    return _reflection_mode == 1 ? base + light * _diffusion : base * mix(vec3(1.0), light, _diffusion);
}

vec3 GeneratorLook(vec3 base, vec3 worldNormal, vec3 view) { return GeneratorLookOf(_material_type, base, worldNormal, view); }
