// The vertex step of the particle draw: where this vertex of its particle's quad goes, with the
// particle's colour and picture coordinate, read from the simulation's state targets.
struct Placed {
    bool alive;
    vec2 quad;  // the vertex on the quad, -1 .. 1 across
    vec3 local; // the vertex in the layer's 3D space
    vec4 colour;
    vec2 tex;
};

// The part of the quad each shape covers (min x, min y, max x, max y): the rest would only be
// cut away, and filling it is most of what particles cost on a software rasterizer.
vec4 ShapeBounds() {
#if defined(QV_SHAPE2)
    return vec4(-0.867, -0.5, 0.867, 1.0);
#elif defined(QV_SHAPE3)
    return vec4(-0.92, -1.0, 0.92, 0.76);
#elif defined(QV_SHAPE4)
    return vec4(-0.46, -1.0, 0.46, 1.0);
#elif defined(QV_SHAPE6)
    return vec4(-0.46, -0.84, 0.46, 0.84);
#elif defined(QV_SHAPE7)
    return vec4(-0.62, -1.0, 0.62, 1.0);
#else
    return vec4(-1.0, -1.0, 1.0, 1.0);
#endif
}

vec3 Turn(vec4 q, vec3 v) { return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v); }

// This vertex of its particle's quad, from the state targets.
Placed Place() {
    Placed o;
    ivec2 size = textureSize(_PositionBuffer, 0);
    ivec2 texel = ivec2(int(qv_Color.r * float(size.x) + 0.5), int(_BufferOffset.y * float(size.y)));
    vec4 p = texelFetch(_PositionBuffer, texel, 0);
    o.alive = p.w > 0.0;
    vec4 b = ShapeBounds();
    o.quad = mix(b.xy, b.zw, qv_UV);
    if (!o.alive) { // drawn nowhere: the rest is not needed
        o.local = vec3(0.0);
        o.colour = vec4(0.0);
        o.tex = vec2(0.0);
        return o;
    }
    vec4 uv = texelFetch(_UVBuffer, texel, 0);
    vec4 q = texelFetch(_RotationBuffer, texel, 0);
    uint seed = floatBitsToUint(uv.z) ^ uint(_RandomSeed);
    ivec2 picture = textureSize(_MainTex, 0);
    float aspect = picture.x > 0 ? float(picture.y) / float(picture.x) : 1.0;
    // The scales come in units of the layer's height; a particle of size 1 spans a 20th of its width.
    float half_size = mix(_ScaleMin, _ScaleMax, Rand(seed, 1u)) / max(aspect, 1e-6) * 0.025;
    o.local = p.xyz + Turn(q, vec3(o.quad, 0.0) * half_size);
    float pick = Rand(seed, 2u);
    o.colour = _ColorMode == 1 ? mix(_Color, _Color2, pick) : (_ColorMode == 2 && pick >= 0.5 ? _Color2 : _Color);
    if (_FadeInOut == 1) o.colour.a *= clamp(p.w, 0.0, 1.0);
    o.tex = uv.xy + _UVOffset.xy + (vec2(Rand(seed, 3u), Rand(seed, 4u)) - 0.5) * _UVRandomness;
    return o;
}
