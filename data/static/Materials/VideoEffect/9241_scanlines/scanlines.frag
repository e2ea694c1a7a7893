// Scan lines: dark lines that roll slowly down the picture, as on an old screen. Their pitch is
// pixels of a 1080-high frame (resolution), so a frame of any size has as many lines. Each of
// the frame's pixels shows the lines' mean over its own height, and lines closer than two of the
// frame's pixels (more than the rows can tell apart) fade out: there the picture darkens evenly by
// their mean instead of drawing coarse false stripes, as the large frame does once it is scaled down.
uniform float pitch; // = 4.0
uniform float depth; // = 0.25
vec4 filterColor(vec2 uv) {
    vec4 c = getColor(uv);
    float p = max(pitch, 1.0);
    // 12 pixels a second: 240 pixels over the effect's 20-second period, a whole number of lines
    // at the shipped pitch, so the roll does not jump when the time wraps.
    float lines = (uv.y * resolution.y + time * 12.0) / p;
    // The pixel's height in lines; the mean of a sine over it is the sine times sin(pi w)/(pi w).
    float w = fwidth(uv.y) * resolution.y / p;
    float k = w > 1e-4 ? sin(3.14159265 * w) / (3.14159265 * w) : 1.0;
    // A pixel mean alone leaves lines of 1.3 pixels as stripes of 4 (a third of their depth).
    k *= 1.0 - smoothstep(0.35, 0.5, w);
    float s = 0.5 + 0.5 * k * sin(lines * 6.2831853);
    return vec4(c.rgb * (1.0 - depth * s), c.a);
}
