// The colour monitor's two scopes, drawn from the compute buffers of the histogram and the
// waveform. Pass 0, the waveform: "_WaveformBuffer" holds per column x and level row the count of
// red, green, blue and luminance hits (entry (row x width + x) x 4 + channel); "_Params" is
// (width, height, gain, 0). Pass 1, the histogram: "_Histogram" holds 256 bins of four counters
// already scaled to the target's height ("_Size"); each of "_ColorR/G/B/L" is drawn as a filled
// curve, its alpha being the channel's weight.
#pass 0
#fragment
layout(std430, binding = 0) buffer _WaveformBuffer { uint _WaveformBuffer_data[]; };
uniform vec4 _Params;
void main() {
    uint w = uint(max(_Params.x, 1.0)), h = uint(max(_Params.y, 1.0));
    uint x = min(uint(v_uv.x * float(w)), w - 1u);
    uint row = min(uint(v_uv.y * float(h)), h - 1u);
    uint e = (row * w + x) * 4u;
    uint n = uint(_WaveformBuffer_data.length());
    vec3 c = vec3(0.0);
    if (e + 3u < n) {
        c = vec3(float(_WaveformBuffer_data[e]), float(_WaveformBuffer_data[e + 1u]), float(_WaveformBuffer_data[e + 2u]));
        c = 1.0 - exp(-c * _Params.z * 4.0);
    }
    qv_FragColor = vec4(c, 0.35 + 0.65 * max(c.r, max(c.g, c.b)));
}
#pass 1
#fragment
layout(std430, binding = 0) buffer _Histogram { uint _Histogram_data[]; };
uniform vec4 _Size;
uniform vec4 _ColorR;
uniform vec4 _ColorG;
uniform vec4 _ColorB;
uniform vec4 _ColorL;
uniform int _Channel;
void main() {
    uint bin = min(uint(v_uv.x * 256.0), 255u);
    float y = v_uv.y * _Size.y;
    vec3 c = vec3(0.0);
    float a = 0.35;
    vec4 colours[4] = vec4[4](_ColorR, _ColorG, _ColorB, _ColorL);
    for (int ch = 0; ch < 4 && ch < _Channel; ++ch) {
        if (float(_Histogram_data[bin * 4u + uint(ch)]) > y) {
            c += colours[ch].rgb * 0.5 * colours[ch].a * 0.5;
            a = 0.9;
        }
    }
    qv_FragColor = vec4(min(c, vec3(1.0)), a);
}
