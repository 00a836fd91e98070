// The scatter and average of the lens and shape blurs (compute/LensBlur.compute and
// compute/ShapeBlur.compute). LensBlurAccum: thread (x, y, z) spreads pixel (x, y) of "_Source"
// to (x, y) + offset z of "_DirBuffer" with weight z of "_BokehBuffer", bright parts boosted by
// "_gain" between "_threshold".x and .y of the value "_threshold_source" picks (0 luma, 1 the
// largest channel, 2 the mean) unless QV_FLAT_SCATTER is defined; "_intensity" 0.01 is neutral
// exposure. The sums are fixed point in "_SumBuffer" (five uints per pixel: premultiplied r, g, b,
// alpha, weight), as GLES 3.1 has no float atomics. LensBlurAvg writes the averages into
// "_AccumTex" and the weight into "_CountTex" and zeroes the sums for the next render.
layout(std430, binding = 0) buffer _DirBuffer { int _DirBuffer_data[]; };
layout(std430, binding = 1) buffer _BokehBuffer { float _BokehBuffer_data[]; };
layout(std430, binding = 2) buffer _SumBuffer { uint _SumBuffer_data[]; };
uniform highp sampler2D _Source;
uniform float _Resolution[2];
uniform float _intensity;
uniform int _threshold_source;
uniform vec4 _threshold;
uniform float _gain;
const float kScale = 1024.0;
#if defined(ACCUM_HALF)
layout(binding = 0, rgba16f) writeonly uniform highp image2D _AccumTex;
layout(binding = 1, rgba16f) writeonly uniform highp image2D _CountTex;
#else
layout(binding = 0, rgba32f) writeonly uniform highp image2D _AccumTex;
layout(binding = 1, rgba32f) writeonly uniform highp image2D _CountTex;
#endif
void qvAccum() {
    ivec2 res = ivec2(int(_Resolution[0]), int(_Resolution[1]));
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    int z = int(gl_GlobalInvocationID.z);
    if (p.x >= res.x || p.y >= res.y || 2 * z + 1 >= _DirBuffer_data.length()) return;
    ivec2 d = p + ivec2(_DirBuffer_data[2 * z], _DirBuffer_data[2 * z + 1]);
    if (d.x < 0 || d.y < 0 || d.x >= res.x || d.y >= res.y) return;
    vec4 c = clamp(texelFetch(_Source, p, 0), 0.0, 1.0);
    float v = _threshold_source == 0 ? dot(c.rgb, vec3(0.2126, 0.7152, 0.0722))
            : _threshold_source == 1 ? max(max(c.r, c.g), c.b) : (c.r + c.g + c.b) / 3.0;
#if defined(QV_FLAT_SCATTER)
    float boost = 1.0 + 0.0 * v;
#else
    float boost = 1.0 + max(_gain, 0.0) * smoothstep(_threshold.x, max(_threshold.y, _threshold.x + 1e-3), v);
#endif
    float w = _BokehBuffer_data[z];
    vec3 col = c.rgb * c.a * w * boost * clamp(_intensity / 0.01, 0.0, 16.0);
    int e = (d.y * res.x + d.x) * 5;
    atomicAdd(_SumBuffer_data[e], uint(col.r * kScale + 0.5));
    atomicAdd(_SumBuffer_data[e + 1], uint(col.g * kScale + 0.5));
    atomicAdd(_SumBuffer_data[e + 2], uint(col.b * kScale + 0.5));
    atomicAdd(_SumBuffer_data[e + 3], uint(c.a * w * kScale + 0.5));
    atomicAdd(_SumBuffer_data[e + 4], uint(w * kScale + 0.5));
}
void qvAverage() {
    ivec2 res = textureSize(_Source, 0);
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (p.x >= res.x || p.y >= res.y) return;
    int e = (p.y * res.x + p.x) * 5;
    vec4 sum = vec4(_SumBuffer_data[e], _SumBuffer_data[e + 1], _SumBuffer_data[e + 2], _SumBuffer_data[e + 3]);
    float weight = float(_SumBuffer_data[e + 4]);
    for (int k = 0; k < 5; ++k) _SumBuffer_data[e + k] = 0u;
    vec4 outc = vec4(0.0);
    if (weight > 0.0) {
        vec4 avg = sum / weight; // premultiplied colour and alpha
        outc = avg.a > 0.0 ? vec4(min(avg.rgb / avg.a, vec3(1.0)), min(avg.a, 1.0)) : vec4(0.0);
    }
    imageStore(_AccumTex, p, outc);
    imageStore(_CountTex, p, vec4(weight / kScale));
}
