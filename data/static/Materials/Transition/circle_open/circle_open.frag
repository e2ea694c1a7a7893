// Circle: the incoming scene opens from the centre.
uniform float smoothness; // = 0.08
vec4 transition(vec2 uv) {
    vec2 d = (uv - 0.5) * vec2(ratio, 1.0);
    float far = length(vec2(ratio, 1.0) * 0.5);
    float m = length(d) / far;
    float w = clamp((progress * (1.0 + smoothness) - m) / smoothness, 0.0, 1.0);
    return mix(getFromColor(uv), getToColor(uv), w);
}
