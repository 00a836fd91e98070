// One separable step of the glass blur: nine taps along "offsets" (uv units per tap pair).
#pass 0
#fragment
uniform sampler2D _MainTex;
uniform vec4 offsets;
void main() {
    const float w[5] = float[5](0.2270270, 0.1945946, 0.1216216, 0.0540540, 0.0162162);
    vec4 sum = texture(_MainTex, v_uv) * w[0];
    for (int i = 1; i < 5; ++i) {
        vec2 d = offsets.xy * float(i) * 0.5;
        sum += (texture(_MainTex, v_uv + d) + texture(_MainTex, v_uv - d)) * w[i];
    }
    qv_FragColor = sum;
}
