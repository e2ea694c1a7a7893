// Wipe up: a soft edge rises from the bottom.
uniform float smoothness; // = 0.1
vec4 transition(vec2 uv) {
    float w = clamp((progress * (1.0 + smoothness) - (1.0 - uv.y)) / smoothness, 0.0, 1.0);
    return mix(getFromColor(uv), getToColor(uv), w);
}
