// The random numbers of the particle simulation and its draw: an integer hash, and the n-th
// number in [0, 1) of a seed, the same on every GPU.
uint Hash(uint x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}
float Rand(uint seed, uint n) { return float(Hash(seed ^ Hash(n * 0x9e3779b9u + 0x632be5abu)) >> 8) / 16777216.0; }
