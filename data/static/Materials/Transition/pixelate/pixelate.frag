// Pixelate: the picture breaks into ever larger blocks, changes scene at the middle, and sharpens.
vec4 transition(vec2 uv) {
    float d = min(progress, 1.0 - progress) * 2.0;
    float n = max(2.0, resolution.y * pow(1.0 - d, 3.0));
    vec2 size = vec2(n * ratio, n);
    vec2 p = (floor(uv * size) + 0.5) / size;
    return progress < 0.5 ? getFromColor(p) : getToColor(p);
}
