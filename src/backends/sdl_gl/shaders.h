// GLSL sources of the renderer's programs, in the subset GLSL 3.30 and GLSL ES 3.00 share (Program
// puts the version and precision lines in front). Lighting is per vertex (it suits the faceted
// low-poly look and keeps the fragment work small on software rasterisers); fog is linear.
#pragma once

namespace sf::gl {

// The lit program's vertex stage (after "#define PLAIN" for the plain one).
inline constexpr const char* kLitVSBody = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iEmissive;
layout(location = 10) in vec4 iParams;  // tiling u, tiling v, specular, unlit
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec2 uFog;  // start, 1 / (end - start)
uniform int uPointCount;
uniform vec4 uPointPos[8];    // xyz, range
uniform vec4 uPointColor[8];  // rgb times intensity
uniform vec3 uRim;  // the night's outline light, taken by each instance as much as iEmissive.w says
#ifdef PLAIN
out vec4 vColor;  // the whole colour: with no texture, mul + add is linear
#else
out vec2 vUV;
out vec4 vMul;  // what the texture is multiplied by (fog folded in), alpha
out vec3 vAdd;  // what is added after (highlight, glow and the fog's own colour)
#endif
uniform vec3 uFogColor;
uniform float uAdditive;
void main() {
  mat4 M = mat4(iM0, iM1, iM2, iM3);
  vec4 wp = M * vec4(aPos, 1.0);
  mat3 R = mat3(M);
  vec3 s2 = vec3(dot(R[0], R[0]), dot(R[1], R[1]), dot(R[2], R[2]));
  vec3 N = normalize(R * (aNormal / max(s2, vec3(1e-8))));
  vec3 toCam = uCamPos - wp.xyz;
  float dist = length(toCam);
  vec3 V = toCam / max(dist, 1e-4);
  vec3 L = -uSunDir;
  float nl = dot(N, L);
  vec3 light = mix(uAmbGround, uAmbSky, N.y * 0.5 + 0.5) + uSunColor * max(nl, 0.0);
  vec3 H = normalize(L + V);
  float h1 = max(dot(N, H), 0.0), h2 = h1 * h1, h4 = h2 * h2, h8 = h4 * h4;
  float spec = nl > 0.0 ? h8 * h8 * h8 * h4 * iParams.z : 0.0;  // pow(h, 28) without pow
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPos[i].xyz - wp.xyz;
    float dl = length(d);
    float a = clamp(1.0 - dl / uPointPos[i].w, 0.0, 1.0);
    light += uPointColor[i].rgb * (a * a) * (max(dot(N, d / max(dl, 1e-4)), 0.0) * 0.75 + 0.25);
  }
  float ndv = max(dot(N, V), 0.0), rf = 1.0 - ndv;
  light += uRim * (iEmissive.w * (rf * rf * 1.6 + ndv * 0.55));
  float unlit = iParams.w;
  vec4 tint = iColor * aColor;
  float fog = clamp((dist - uFog.x) * uFog.y, 0.0, 1.0);
  // Fogging here leaves the fragment shader one texture read and one multiply-add. Additive
  // surfaces fade to nothing instead of to the fog's colour.
  vec4 mul = vec4(tint.rgb * mix(light, vec3(1.0), unlit) * (1.0 - fog), tint.a);
  vec3 add = (uSunColor * spec * (1.0 - unlit) + iEmissive.rgb) * (1.0 - fog) + uFogColor * (fog * (1.0 - uAdditive));
#ifdef PLAIN
  vColor = vec4(mul.rgb + add, mul.a);
#else
  vMul = mul;
  vAdd = add;
  vUV = aUV * iParams.xy;
#endif
  gl_Position = uViewProj * wp;
}
)";

inline constexpr const char* kLitFS = R"(
uniform sampler2D uTex;
in vec2 vUV;
in vec4 vMul;
in vec3 vAdd;
out vec4 frag;
void main() {
  vec4 c = texture(uTex, vUV);
  frag = vec4(c.rgb * vMul.rgb + vAdd, c.a * vMul.a);
}
)";

// For surfaces without a texture. A software rasteriser runs both sides of a branch, so a
// texture read skipped by a uniform would still be paid for: this is its own program, with one
// colour to interpolate. Perspective-correct: Mesa's software clipper gave black to the
// window-space (noperspective) colours of triangles cut by the near plane, so the ground right
// under the chase camera showed black wedges in the bottom corners.
inline constexpr const char* kLitPlainFS = R"(
in vec4 vColor;
out vec4 frag;
void main() { frag = vColor; }
)";

// Shared by the sky and the water, per vertex: the sky's colour in a direction, with the sun's
// wide glow.
#define SF_SKY_FN                                                                          \
  "uniform vec3 uSkyTop;\n"                                                                \
  "uniform vec3 uSkyHorizon;\n"                                                            \
  "uniform vec3 uSkyBottom;\n"                                                             \
  "uniform vec3 uFogColor;\n"                                                              \
  "uniform vec3 uSunDir;\n"                                                                \
  "uniform vec3 uSunColor;\n"                                                              \
  "uniform float uSunSize;\n"                                                              \
  "vec3 skyColor(vec3 d) {\n"                                                              \
  "  float y = d.y;\n"                                                                     \
  "  float up = clamp(y * 1.15, 0.0, 1.0);\n"                                              \
  "  float dn = clamp(-y * 4.0, 0.0, 1.0);\n"                                              \
  "  vec3 c = y > 0.0 ? mix(uSkyHorizon, uSkyTop, up * (2.0 - up))\n"                      \
  "                   : mix(uSkyHorizon, uSkyBottom, dn * (2.0 - dn));\n"                  \
  "  float s = max(dot(d, -uSunDir), 0.0);\n"                                              \
  "  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4;\n"                                      \
  "  float haze = 1.0 - clamp(abs(y) * 2.2, 0.0, 1.0);\n"                                  \
  "  c = mix(c, uFogColor + uSunColor * (s4 * 0.12), haze * haze * 0.6);\n"                \
  "  c = mix(uFogColor, c, clamp(abs(y) * 6.0 + 0.1, 0.0, 1.0));\n"                        \
  "  c += uSunColor * uSunSize * (s8 * s2 * 0.22);\n"                                       \
  "  return c;\n"                                                                          \
  "}\n"

// The sky: a coarse screen grid at the far plane whose corners carry the gradient and the sun's
// wide glow. Its pixels only copy a colour: on a software rasteriser the sky covers half the screen.
inline constexpr const char* kSkyVS = SF_SKY_FN R"(
layout(location = 0) in vec2 aPos;  // -1..1 screen grid
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec3 uCamFwd;
uniform vec2 uTan;
out vec3 vColor;
void main() {
  vec3 dir = uCamFwd + uCamRight * (aPos.x * uTan.x) + uCamUp * (aPos.y * uTan.y);
  vColor = skyColor(normalize(dir));
  gl_Position = vec4(aPos, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFS = R"(
in vec3 vColor;
out vec4 frag;
void main() { frag = vec4(vColor, 1.0); }
)";

// The sun's disc and narrow halo, added over the sky in a screen square about the sun, drawn only
// when the sun is in view. The halo is lowered by its value at the square's edge so no seam shows.
inline constexpr const char* kSunVS = R"(
layout(location = 0) in vec2 aPos;  // -1..1
uniform vec4 uQuad;  // centre and half size, in clip space
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec3 uCamFwd;
uniform vec2 uTan;
out vec3 vDir;
void main() {
  vec2 p = uQuad.xy + aPos * uQuad.zw;
  vDir = uCamFwd + uCamRight * (p.x * uTan.x) + uCamUp * (p.y * uTan.y);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSunFS = R"(
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunSize;
uniform float uEdge;  // the halo's value at the square's edge
in vec3 vDir;
out vec4 frag;
void main() {
  float s = max(dot(normalize(vDir), -uSunDir), 0.0);
  float s4 = s * s * s * s, s16 = s4 * s4 * s4 * s4, s64 = s16 * s16 * s16 * s16;
  float halo = max(s64 * s16 - uEdge, 0.0) / (1.0 - uEdge);
  vec3 c = uSunColor * uSunSize * (halo * 0.45);
  c += uSunColor * clamp((s - 0.9994 + 0.0004 * uSunSize) * 4000.0, 0.0, 1.0) * 4.0;
  frag = vec4(c, 1.0);
}
)";

// The sea: a disc of rings around the camera (dense near, sparse far), shaded per vertex; per
// pixel only the sun's glint.
inline constexpr const char* kWaterVS = SF_SKY_FN R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec2 uFog;
uniform vec4 uWave;  // height, length, speed, time
uniform vec4 uBounds;  // the water's square: min x, min z, max x, max z
uniform vec3 uDeep;
uniform vec3 uShallow;
uniform vec3 uAmbSky;
uniform float uOpacity;
out vec4 vColor;
out vec4 vNormal;
out vec4 vHalf;
out vec2 vRipple;
// One swell: its height, and its slope into s.
float wave(vec2 d, float len, float amp, vec2 p, inout vec2 s) {
  float k = 6.2831853 / (uWave.y * len);
  float a = k * (dot(d, p) + uWave.w * uWave.z);
  s += d * (uWave.x * amp * k * cos(a));
  return uWave.x * amp * sin(a);
}
void main() {
  vec4 wp = uModel * vec4(aPos, 1.0);
  wp.xz = clamp(wp.xz, uBounds.xy, uBounds.zw);
  vec2 s = vec2(0.0);
  wp.y += wave(vec2(0.96, 0.29), 1.0, 0.5, wp.xz, s) + wave(vec2(-0.37, 0.93), 0.61, 0.3, wp.xz, s) +
          wave(vec2(0.71, -0.71), 0.37, 0.2, wp.xz, s);
  vec3 toCam = uCamPos - wp.xyz;
  float dist = length(toCam);
  // Far away the swell is finer than a pixel: flatten it so the sea does not shimmer.
  s *= clamp(1.0 - dist / 1400.0, 0.15, 1.0);
  vec3 N = normalize(vec3(-s.x, 1.0, -s.y));
  vec3 V = toCam / max(dist, 1e-3);
  float ndv = max(dot(N, V), 0.0);
  float f = 1.0 - ndv, f2 = f * f;
  float fresnel = 0.03 + 0.97 * f2 * f2 * f;
  vec3 Rs = reflect(-V, N);
  vec3 R = vec3(Rs.x, abs(Rs.y), Rs.z);
  float sunLit = max(-uSunDir.y, 0.0);
  vec3 body = mix(uDeep, uShallow, ndv * ndv * 0.6) * (uAmbSky * 0.9 + uSunColor * sunLit * 0.55);
  vec3 c = mix(body, skyColor(R), fresnel * 0.85);
  float fog = clamp((dist - uFog.x) * uFog.y, 0.0, 1.0);
  // The sea is drawn opaque (blending costs a software rasteriser dearly): where it is less than
  // opaque, looking down into it, the haze shows through instead of what lies under it.
  float opacity = mix(uOpacity, 1.0, max(fresnel, fog));
  // The sun's wide sheen per vertex. Per pixel only its glint, on ripples that sparkle close by:
  // the ripples are parabolic waves (cheaper than cosines) and the glint is a half-vector one.
  float near = clamp(1.0 - dist / 220.0, 0.0, 1.0);
  float glint = (1.0 - fog) * (0.3 + 0.7 * near) * opacity;
  float h = max(dot(Rs, -uSunDir), 0.0), h2 = h * h, h4 = h2 * h2, h8 = h4 * h4, h16 = h8 * h8;
  vColor = vec4(mix(uFogColor, mix(c, uFogColor, fog), opacity) + uSunColor * (h16 * h8 * 0.08 * glint), 1.0);
  vNormal = vec4(N, (1.0 - fog) * near);
  vHalf = vec4(normalize(V - uSunDir + vec3(0.0, 1e-4, 0.0)), glint * 2.5);
  float t = uWave.w * uWave.z;
  vRipple = vec2(dot(vec2(0.2, 0.98), wp.xz) + t, dot(vec2(-0.86, -0.5), wp.xz) + t) / (uWave.y * vec2(0.11, 0.07));
  gl_Position = uViewProj * wp;
}
)";

inline constexpr const char* kWaterFS = R"(
uniform vec3 uSunColor;
uniform vec4 uWave;
in vec4 vColor;
in vec4 vNormal;  // the swell's normal, how much the ripples show
in vec4 vHalf;    // half vector between the eye and the sun, glint strength
in vec2 vRipple;  // the two ripples' phases, in wavelengths
out vec4 frag;
void main() {
  // A parabola per half wave, in -1..1: close enough to a cosine for a ripple's slope.
  vec2 p = fract(vRipple) * 2.0 - 1.0;
  vec2 w = p * (2.0 - abs(p) * 2.0);
  vec2 g = (vec2(0.2, 0.98) * (w.x * 3.43) + vec2(-0.86, -0.5) * (w.y * 3.59)) * (uWave.x / uWave.y);
  vec3 n = vNormal.xyz + vec3(-g.x, 0.0, -g.y) * vNormal.w;
  float s = max(dot(n, vHalf.xyz) * inversesqrt(dot(n, n)), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16, s128 = s32 * s32 * s32 * s32;
  frag = vec4(vColor.rgb + uSunColor * (s128 * s32 * s32 * s32 * s32 * vHalf.w), 1.0);
}
)";

#undef SF_SKY_FN

// The reduced-resolution scene scaled up to the window: one texel read per pixel and nothing else
// (no depth, no blending), the cheapest full-screen pass a software rasteriser has.
inline constexpr const char* kUpscaleVS = R"(
layout(location = 0) in vec2 aPos;  // -1..1
out vec2 vUV;
void main() {
  vUV = aPos * 0.5 + 0.5;
  gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

inline constexpr const char* kUpscaleFS = R"(
uniform sampler2D uScene;
in vec2 vUV;
out vec4 frag;
void main() { frag = texture(uScene, vUV); }
)";

inline constexpr const char* kParticleVS = R"(
layout(location = 0) in vec4 iPosSize;
layout(location = 1) in vec4 iColor;
layout(location = 2) in vec4 iRotLayerAdd;  // rotation (radians), layer, additive
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec2 uFog;
out vec3 vUV;
out vec4 vColor;
out float vFog;
out float vAdd;
void main() {
  vec2 c = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? 1.0 : -1.0);
  float r = iRotLayerAdd.x;
  vec2 rc = vec2(c.x * cos(r) - c.y * sin(r), c.x * sin(r) + c.y * cos(r));
  vec3 wp = iPosSize.xyz + (uCamRight * rc.x + uCamUp * rc.y) * (iPosSize.w * 0.5);
  vUV = vec3(c.x * 0.5 + 0.5, 0.5 - c.y * 0.5, iRotLayerAdd.y);
  vColor = iColor;
  vAdd = iRotLayerAdd.z;
  vFog = clamp((length(uCamPos - wp) - uFog.x) * uFog.y, 0.0, 1.0);
  gl_Position = uViewProj * vec4(wp, 1.0);
}
)";

inline constexpr const char* kParticleFS = R"(
uniform sampler2DArray uSprites;
uniform vec3 uFogColor;
in vec3 vUV;
in vec4 vColor;
in float vFog;
in float vAdd;
out vec4 frag;
void main() {
  vec4 c = texture(uSprites, vUV) * vColor;
  vec3 rgb = mix(mix(c.rgb, uFogColor, vFog), c.rgb * (1.0 - vFog), vAdd);
  // Premultiplied: alpha-blended and additive particles share one blend state and one draw.
  frag = vec4(rgb * c.a, c.a * (1.0 - vAdd));
}
)";

// Cloud puffs: a flattened octagon about each puff's centre (little more than the disc it shows)
// facing the eye, its colour from the lit top to the shaded base and its fog per vertex; per pixel
// only the soft disc's alpha. Premultiplied, as the particles.
inline constexpr const char* kCloudVS = R"(
layout(location = 0) in vec4 iPosSize;
layout(location = 1) in vec4 iColor;  // the lit top, alpha
layout(location = 2) in vec4 iLow;    // the shaded base, depth
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec2 uFog;
uniform vec3 uFogColor;
out vec2 vP;
out vec4 vColor;
// An octagon round the unit disc, in triangle-strip order.
const vec2 kCorner[8] = vec2[8](vec2(1.0, 0.41421), vec2(0.41421, 1.0), vec2(1.0, -0.41421), vec2(-0.41421, 1.0),
                                vec2(0.41421, -1.0), vec2(-1.0, 0.41421), vec2(-0.41421, -1.0), vec2(-1.0, -0.41421));
void main() {
  vec2 c = kCorner[gl_VertexID];
  float r = iPosSize.w * 0.38;
  vec3 wp = iPosSize.xyz + uCamRight * (c.x * r) + uCamUp * (c.y * r * 0.8);
  float fog = clamp((length(uCamPos - wp) - uFog.x) * uFog.y, 0.0, 1.0);
  vec3 rgb = mix(iLow.rgb, iColor.rgb, c.y * 0.5 + 0.5);
  vColor = vec4(mix(rgb, uFogColor, fog), iColor.a);
  vP = c;
  gl_Position = uViewProj * vec4(wp, 1.0);
}
)";

inline constexpr const char* kCloudFS = R"(
in vec2 vP;
in vec4 vColor;
out vec4 frag;
void main() {
  float a = clamp((1.0 - dot(vP, vP)) * 1.6, 0.0, 1.0);
  a = a * a * (3.0 - 2.0 * a) * vColor.a;
  frag = vec4(vColor.rgb * a, a);
}
)";

inline constexpr const char* kLineVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kLineFS = R"(
in vec4 vColor;
out vec4 frag;
void main() { frag = vColor; }
)";

inline constexpr const char* k2dVS = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aRim;
layout(location = 4) in float aRimWidth;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
out vec4 vRim;
out float vRimWidth;
void main() {
  vUV = aUV;
  vColor = aColor;
  vRim = aRim;
  vRimWidth = aRimWidth;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// After "#define MODE n": 0 plain colour, 1 texture, 2 coverage in red, 3
// coverage and its outline field in green. One program per mode: a software rasteriser runs every
// side of a branch, so a mode chosen by a uniform would pay for the texture read and the outline's
// arithmetic on every pixel of every panel.
inline constexpr const char* k2dFSBody = R"(
uniform sampler2D uTex;
in vec2 vUV;
in vec4 vColor;
in vec4 vRim;
in float vRimWidth;
out vec4 frag;
void main() {
#if MODE == 0
  frag = vColor;
#elif MODE == 1
  frag = vColor * texture(uTex, vUV);
#elif MODE == 2
  frag = vec4(vColor.rgb, vColor.a * texture(uTex, vUV).r);
#else
  // The glyph over its outline, as if drawn one after the other. The field is 1 on the glyph,
  // falling to 0 four pixels outside it.
  vec4 t = texture(uTex, vUV);
  float rim = vRim.a * clamp(vRimWidth + 0.5 - (1.0 - t.g) * 4.0, 0.0, 1.0);
  float glyph = vColor.a * t.r;
  float a = glyph + rim * (1.0 - glyph);
  frag = vec4((vColor.rgb * glyph + vRim.rgb * (rim * (1.0 - glyph))) / max(a, 1e-5), a);
#endif
}
)";

}  // namespace sf::gl
