// Film grain: noise that changes every frame. The grain is as fine as a pixel of a 1080-high
// frame (resolution), whatever the frame's size. A pixel of a smaller frame covers several grains
// and shows their mean, whose spread falls with the grains' count across the pixel: the player's
// small frame shows as much grain as the export's large one scaled down to it.
uniform float amount; // = 0.08
float hash(vec2 p) {
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}
vec4 filterColor(vec2 uv) {
    vec4 c = getColor(uv);
    // Grains across one of the frame's pixels (1 or fewer on a frame 1080 high or more).
    float across = max(fwidth(uv.y) * resolution.y, 1.0);
    vec2 cell = floor(uv * resolution / across);
    float n = (hash(cell + floor(time * 24.0) * 7.31) - 0.5) / across;
    return vec4(c.rgb + n * amount * c.a, c.a);
}
