// Shake: the picture jolts about, zoomed in a little so that no edge shows.
uniform float amount; // = 0.02
vec4 filterColor(vec2 uv) {
    vec2 offset = amount * vec2(sin(time * 37.0) + sin(time * 23.0), cos(time * 29.0) + sin(time * 41.0)) * 0.5;
    return getColor((uv - 0.5) / (1.0 + amount * 2.5) + 0.5 + offset);
}
