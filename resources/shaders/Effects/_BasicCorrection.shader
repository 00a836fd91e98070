// Exposure (stops: the colour times 2 to its power), brightness (added), contrast (around mid
// grey), saturation and hue (degrees, rotated in YIQ). Every control at 0 leaves the picture
// unchanged.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform float _brightness;
uniform float _contrast;
uniform float _saturation;
uniform float _hue;
uniform float _exposure;
void main() {
    vec4 c = qvSource(v_uv);
    vec3 rgb = c.rgb * exp2(_exposure) + _brightness;
    rgb = (rgb - 0.5) * (1.0 + _contrast) + 0.5;
    float l = qvLuma(rgb);
    rgb = mix(vec3(l), rgb, 1.0 + _saturation);
    if (_hue != 0.0) {
        mat3 toYIQ = mat3(0.299, 0.596, 0.211, 0.587, -0.274, -0.523, 0.114, -0.322, 0.312);
        mat3 toRGB = mat3(1.0, 1.0, 1.0, 0.956, -0.272, -1.106, 0.621, -0.647, 1.703);
        vec3 yiq = toYIQ * rgb;
        float a = radians(_hue), s = sin(a), k = cos(a);
        yiq.yz = vec2(k * yiq.y - s * yiq.z, s * yiq.y + k * yiq.z);
        rgb = toRGB * yiq;
    }
    qv_FragColor = qvEffectOut(vec4(clamp(rgb, 0.0, 1.0), c.a), v_uv);
}
