// Wipe: a soft edge sweeps from left to right.
uniform float smoothness; // = 0.1
vec4 transition(vec2 uv) {
    float w = clamp((progress * (1.0 + smoothness) - uv.x) / smoothness, 0.0, 1.0);
    return mix(getFromColor(uv), getToColor(uv), w);
}
