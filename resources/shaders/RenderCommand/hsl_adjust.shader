// Shadow, midtone and highlight tints. Each wheel ("_shadow", "_midtone", "_highlight": hue as a
// fraction of a turn, saturation as the distance from the wheel's centre) shifts the colour towards
// its hue at constant luma, weighted by the pixel's luma: shadows fade out towards luma
// 1 - "_shadow_range", highlights fade in from luma "_highlight_range", midtones reach
// (1 - "_midtone_range") / 2 either side of 0.5. With "_use_inner_mask" 1 the change is limited to
// the alpha of "_Mask".
#pass 0
#fragment
#include "Include/Hsv.glsl"
uniform sampler2D _SourceTex;
uniform sampler2D _Mask;
uniform vec4 _shadow;
uniform vec4 _midtone;
uniform vec4 _highlight;
uniform float _shadow_range;
uniform float _midtone_range;
uniform float _highlight_range;
uniform int _use_inner_mask;

const float kStrength = 0.5;

vec3 Tint(vec4 wheel) {
    vec3 hue = qvHsvToRgb(vec3(fract(wheel.x), 1.0, 1.0));
    return (hue - qvLuma(hue)) * clamp(wheel.y, 0.0, 1.0);
}

void main() {
    vec4 src = texture(_SourceTex, v_uv);
    vec3 c = clamp(src.rgb, 0.0, 1.0);
    float l = clamp(qvLuma(c), 0.0, 1.0);
    float ws = 1.0 - smoothstep(0.0, max(1.0 - _shadow_range, 0.01), l);
    float wh = smoothstep(min(_highlight_range, 0.99), 1.0, l);
    float wm = 1.0 - smoothstep(0.0, max(0.5 * (1.0 - _midtone_range), 0.005), abs(l - 0.5));
    vec3 result = clamp(c + kStrength * (ws * Tint(_shadow) + wm * Tint(_midtone) + wh * Tint(_highlight)), 0.0, 1.0);
    if (_use_inner_mask == 1) result = mix(src.rgb, result, texture(_Mask, v_uv).a);
    qv_FragColor = vec4(result, src.a);
}
