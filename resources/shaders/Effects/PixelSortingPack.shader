// The layer written into the GPU pixel sort's r32f picture: 24-bit RGB as one exact whole number.
#pass 0
#fragment
uniform sampler2D _MainTex;
void main() {
    uvec3 b = uvec3(clamp(texture(_MainTex, v_uv).rgb, 0.0, 1.0) * 255.0 + 0.5);
    qv_FragColor = vec4(float(b.r + 256u * b.g + 65536u * b.b), 0.0, 0.0, 1.0);
}
