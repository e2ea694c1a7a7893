// Pixelate: the picture breaks into ever larger blocks, changes scene at the middle, and sharpens.
// The blocks are fractions of the frame and each takes the mean of its area (8 x 8 points at the
// same places in it at every frame size): a block's colour does not depend on which pixel of a
// frame of some size happens to lie at its centre.
vec4 blockColor(vec2 corner, vec2 size, bool from) {
    vec4 sum = vec4(0.0);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
            vec2 p = corner + (vec2(float(i), float(j)) + 0.5) / 8.0 * size;
            sum += from ? getFromColor(p) : getToColor(p);
        }
    return sum / 64.0;
}
vec4 transition(vec2 uv) {
    float d = min(progress, 1.0 - progress) * 2.0;
    float n = max(2.0, resolution.y * pow(1.0 - d, 3.0));
    vec2 count = vec2(n * ratio, n);
    vec2 size = 1.0 / count;
    // Blocks smaller than the frame's pixels: the frame itself is the finest it can show.
    if (size.y <= fwidth(uv.y))
        return progress < 0.5 ? getFromColor(uv) : getToColor(uv);
    return blockColor(floor(uv * count) * size, size, progress < 0.5);
}
