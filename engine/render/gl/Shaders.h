#pragma once
// Shader bodies, written so they compile as GLSL 3.30 core and as GLSL ES 3.00: the renderer
// puts the version line in front for the context it runs on.
namespace pg::shaders {

// The sun's and the sky's light on a surface facing `n`: found at the corners for what only they
// light (kMeshVertex), a pixel at a time where point lights add to it (kLighting).
#define PG_SUN_AND_SKY                                                                              \
    "uniform vec3 uSunDirection;\n"                                                                 \
    "uniform vec3 uSunColor;\n"                                                                     \
    "uniform vec3 uAmbient;\n"                                                                      \
    "// Sky light from above, a little bounce from the ground below.\n"                             \
    "vec3 SunAndSky(vec3 n) {\n"                                                                    \
    "    return uAmbient * (0.85 + 0.15 * n.y) + uSunColor * max(dot(n, -uSunDirection), 0.0);\n"  \
    "}\n"

inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uNormalMatrix;
uniform mat4 uViewProj;
uniform vec4 uUvTransform;  // scale in xy, offset in zw
uniform vec3 uCameraPosition;
uniform float uFogDensity;
out vec2 vUv;
out float vFog;
#if PG_POINT_LIGHTS > 0
out vec3 vWorld;
out vec3 vNormal;
#else
// Lit by the sun and the sky alone, the light is found at the corners: it follows the normal,
// which changes slowly across a triangle, and it spares the pixels a normalize and the light.
)" PG_SUN_AND_SKY R"(
out vec3 vLight;
#endif
#ifdef PG_VERTEX_COLOUR
// Meshes merged into one draw carry their material's colour at each vertex (one drawn alone has
// white there, and its colour in uColor). Where only the sun lights them it goes into the light.
layout(location = 3) in vec4 aColour;
#if PG_POINT_LIGHTS > 0
out vec3 vTint;
#endif
#endif
#ifdef PG_TERRAIN
// The ground's chunks share one image array: each vertex names its chunk's layer.
layout(location = 3) in float aLayer;
flat out float vLayer;
#endif
void main() {
#ifdef PG_TERRAIN
    vLayer = aLayer;
#endif
    vec4 world = uModel * vec4(aPosition, 1.0);
    // Per vertex: the fog changes slowly across a triangle, and this spares an exp a pixel.
    vFog = clamp(1.0 - exp(-uFogDensity * length(world.xyz - uCameraPosition)), 0.0, 1.0);
    vec3 normal = mat3(uNormalMatrix) * aNormal;
#if PG_POINT_LIGHTS > 0
    vWorld = world.xyz;
    vNormal = normal;
#ifdef PG_VERTEX_COLOUR
    vTint = aColour.rgb;
#endif
#else
    vLight = SunAndSky(normalize(normal));
#ifdef PG_VERTEX_COLOUR
    vLight *= aColour.rgb;
#endif
#endif
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    gl_Position = uViewProj * world;
}
)";

// Sun, sky light, point lights and distance fog, shared by meshes and the terrain. Compiled once
// for each count of point lights (PG_POINT_LIGHTS: 0, 2, 4 or 8, see LightSlots) reaching what
// is drawn: with a fixed count the loop is unrolled, where a loop to a count read at run time
// costs the software renderer on every pixel, even for no turn at all.
inline constexpr const char* kLighting = R"(
uniform vec3 uFogColor;
in float vFog;
#if PG_POINT_LIGHTS > 0
)" PG_SUN_AND_SKY R"(
uniform vec4 uPointPosition[PG_POINT_LIGHTS];  // xyz and range
uniform vec4 uPointColor[PG_POINT_LIGHTS];
in vec3 vWorld;
in vec3 vNormal;
vec3 Shade(vec3 base) {
    vec3 n = normalize(vNormal);
    vec3 light = SunAndSky(n);
    for (int i = 0; i < PG_POINT_LIGHTS; ++i) {
        vec3 d = uPointPosition[i].xyz - vWorld;
        float dist = length(d);
        float fall = clamp(1.0 - dist / uPointPosition[i].w, 0.0, 1.0);
        light += uPointColor[i].rgb * fall * fall * (0.35 + 0.65 * max(dot(n, d / max(dist, 0.0001)), 0.0));
    }
    return mix(base * light, uFogColor, vFog);
}
#else
in vec3 vLight;
vec3 Shade(vec3 base) { return mix(base * vLight, uFogColor, vFog); }
#endif
)";

inline constexpr const char* kMeshFragment = R"(
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 oColor;
#if defined(PG_VERTEX_COLOUR) && PG_POINT_LIGHTS > 0
in vec3 vTint;
#endif
void main() {
    vec4 base = uColor * texture(uTexture, vUv);
#if defined(PG_VERTEX_COLOUR) && PG_POINT_LIGHTS > 0
    base.rgb *= vTint;
#endif
    oColor = vec4(Shade(base.rgb), base.a);
}
)";

// The terrain: each chunk's colour image, baked from its splat layers, a layer of one array.
inline constexpr const char* kTerrainFragment = R"(
in vec2 vUv;
flat in float vLayer;
uniform highp sampler2DArray uColour;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vec4(Shade(texture(uColour, vec3(vUv, vLayer)).rgb), 1.0);
}
)";

// A full-screen triangle on the far plane, drawn after the opaque scene: only the pixels nothing
// covers are shaded. Its colour follows the direction of the view ray. The far point of the ray
// is found at the corners: before the divide it is linear across the screen, and so is the ray
// scaled by its w (which is positive), so interpolating gives it exactly and a pixel needs no
// matrix product and no divide.
inline constexpr const char* kSkyVertex = R"(
uniform mat4 uInverseViewProj;
uniform vec3 uCameraPosition;
out vec3 vRay;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 far = uInverseViewProj * vec4(p, 1.0, 1.0);
    vRay = far.xyz - uCameraPosition * far.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Light blue at the horizon to blue overhead; below the horizon (seen through gaps in the ground)
// a little darker. The sun's glow is added by kSunGlowFragment, only around the sun.
inline constexpr const char* kSkyFragment = R"(
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
layout(location = 0) out vec4 oColor;
void main() {
    float up = vRay.y * inversesqrt(dot(vRay, vRay));
    vec3 c = up < 0.0 ? uHorizon * 0.96 : mix(uHorizon, uZenith, sqrt(min(up * 2.5, 1.0)));
    oColor = vec4(c, 1.0);
}
)";

// The sun's glow, added over the sky (blended one to one) within the rectangle around the sun
// where it shows: beyond kSunGlowDegrees from the sun it is under half a level of 255.
inline constexpr const char* kSunGlowFragment = R"(
in vec3 vRay;
uniform vec3 uSunDirection;
layout(location = 0) out vec4 oColor;
void main() {
    vec3 dir = normalize(vRay);
    float sun = max(dot(dir, -uSunDirection), 0.0);
    float glow = dir.y < 0.0 ? 0.0 : pow(sun, 300.0) * 0.8;
    oColor = vec4(vec3(1.0, 0.9, 0.7) * glow, 0.0);
}
)";

// Camera-facing particle quads built on the CPU; one texture, colour per vertex.
inline constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vColor * texture(uTexture, vUv);
    if (oColor.a < 0.004) discard;
}
)";

#undef PG_SUN_AND_SKY

}  // namespace pg::shaders
