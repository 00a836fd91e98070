// The twitch: the picture "_SourceTex" shaken by "_cur_shake" (x, y: a move in picture widths and
// heights; z: a zoom step; w: a turn in half turns) after the zoom "_zoom"; outside the picture
// "_texture_wrap_mode" 0 shows nothing, 1 the edge pixels, 2 the picture mirrored. With motion
// blur the picture is averaged over "_samples" shakes from "_prev_shake" to "_cur_shake" ("_length"
// of the way), its colours spread by "_dispersion"; the exposure brightens and the luma fade
// lifts the dark parts in step with the shake.
#pass 0
#fragment
uniform sampler2D _SourceTex;
uniform vec4 _cur_shake;
uniform vec4 _prev_shake;
uniform float _zoom;
uniform int _texture_wrap_mode;
uniform int _enable_motion_blur;
uniform int _samples;
uniform float _length;
uniform float _dispersion;
uniform int _enable_exposure;
uniform float _exposure_strength;
uniform int _enable_lumafade;
uniform float _lumafade_strength;
uniform float _lumafade_inensity;

vec2 Shaken(vec2 uv, vec4 shake) {
    float a = shake.w * 3.1415927;
    float z = max(_zoom, 0.01) * max(1.0 + shake.z, 0.01);
    vec2 q = (uv - 0.5) / z;
    q = mat2(cos(a), sin(a), -sin(a), cos(a)) * q;
    return q + 0.5 - shake.xy;
}
vec4 Sample(vec2 uv) {
    if (_texture_wrap_mode == 2) {
        vec2 m = mod(uv, 2.0);
        uv = mix(m, 2.0 - m, step(1.0, m));
    } else if (_texture_wrap_mode == 1) {
        uv = clamp(uv, 0.0, 1.0);
    } else if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) {
        return vec4(0.0);
    }
    return texture(_SourceTex, uv);
}
void main() {
    vec4 c;
    if (_enable_motion_blur == 1 && _samples > 1) {
        c = vec4(0.0);
        int n = min(_samples, 64);
        for (int i = 0; i < 64; ++i) {
            if (i >= n) break;
            float f = 1.0 - clamp(_length, 0.0, 2.0) * 0.5 * float(i) / float(n - 1);
            vec4 shake = mix(_prev_shake, _cur_shake, f);
            vec2 uv = Shaken(v_uv, shake);
            vec2 spread = (_cur_shake.xy - _prev_shake.xy) * _dispersion * (float(i) / float(n - 1));
            c += vec4(Sample(uv + spread).r, Sample(uv).g, Sample(uv - spread).b, Sample(uv).a);
        }
        c /= float(n);
    } else {
        c = Sample(Shaken(v_uv, _cur_shake));
    }
    if (_enable_exposure == 1) c.rgb *= 1.0 + max(_exposure_strength, 0.0);
    if (_enable_lumafade == 1) {
        float luma = dot(c.rgb, vec3(0.299, 0.587, 0.114));
        c.rgb = mix(c.rgb, vec3(_lumafade_inensity), clamp(_lumafade_strength, 0.0, 1.0) * (1.0 - luma));
    }
    qv_FragColor = c;
}
