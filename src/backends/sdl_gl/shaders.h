// GLSL 3.30 sources of the renderer's programs. Lighting is per vertex (it suits the faceted
// low-poly look and keeps the fragment work small on software rasterisers); fog is linear.
#pragma once

namespace sf::gl {

inline constexpr const char* kLitVS = R"(#version 330 core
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
out vec2 vUV;
out vec4 vTint;
out vec3 vLight;
out vec3 vAdd;
out float vFog;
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
  float spec = nl > 0.0 ? pow(max(dot(N, H), 0.0), 28.0) * iParams.z : 0.0;
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPos[i].xyz - wp.xyz;
    float dl = length(d);
    float a = clamp(1.0 - dl / uPointPos[i].w, 0.0, 1.0);
    light += uPointColor[i].rgb * (a * a) * (max(dot(N, d / max(dl, 1e-4)), 0.0) * 0.75 + 0.25);
  }
  float unlit = iParams.w;
  vLight = mix(light, vec3(1.0), unlit);
  vAdd = uSunColor * spec * (1.0 - unlit) + iEmissive.rgb;
  vTint = iColor * aColor;
  vUV = aUV * iParams.xy;
  vFog = clamp((dist - uFog.x) * uFog.y, 0.0, 1.0);
  gl_Position = uViewProj * wp;
}
)";

inline constexpr const char* kLitFS = R"(#version 330 core
uniform sampler2D uTex;
uniform vec3 uFogColor;
uniform float uAdditive;
in vec2 vUV;
in vec4 vTint;
in vec3 vLight;
in vec3 vAdd;
in float vFog;
out vec4 frag;
void main() {
  vec4 c = texture(uTex, vUV) * vTint;
  vec3 rgb = c.rgb * vLight + vAdd;
  rgb = mix(mix(rgb, uFogColor, vFog), rgb * (1.0 - vFog), uAdditive);
  frag = vec4(rgb, c.a);
}
)";

// Shared by the sky and the water: the sky's colour in a direction.
#define SF_SKY_FN                                                                          \
  "uniform vec3 uSkyTop;\n"                                                                \
  "uniform vec3 uSkyHorizon;\n"                                                            \
  "uniform vec3 uSkyBottom;\n"                                                             \
  "uniform vec3 uFogColor;\n"                                                              \
  "uniform vec3 uSunDir;\n"                                                                \
  "uniform vec3 uSunColor;\n"                                                              \
  "uniform float uSunSize;\n"                                                              \
  "vec3 skyColor(vec3 d, float sunDisc) {\n"                                               \
  "  float y = d.y;\n"                                                                     \
  "  vec3 c = y > 0.0 ? mix(uSkyHorizon, uSkyTop, pow(min(y * 1.15, 1.0), 0.55))\n"        \
  "                   : mix(uSkyHorizon, uSkyBottom, pow(min(-y * 4.0, 1.0), 0.6));\n"     \
  "  c = mix(uFogColor, c, smoothstep(0.0, 0.16, abs(y) + 0.02));\n"                       \
  "  float s = max(dot(d, -uSunDir), 0.0);\n"                                              \
  "  c += uSunColor * uSunSize * (pow(s, 10.0) * 0.22 + pow(s, 90.0) * 0.45);\n"           \
  "  c += uSunColor * sunDisc * smoothstep(0.9994 - 0.0004 * uSunSize, 0.99975, s) * 4.0;\n" \
  "  return c;\n"                                                                          \
  "}\n"

inline constexpr const char* kSkyVS = R"(#version 330 core
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec3 uCamFwd;
uniform vec2 uTan;
out vec3 vDir;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vDir = uCamFwd + uCamRight * (p.x * uTan.x) + uCamUp * (p.y * uTan.y);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFS = "#version 330 core\n" SF_SKY_FN R"(
in vec3 vDir;
out vec4 frag;
void main() { frag = vec4(skyColor(normalize(vDir), 1.0), 1.0); }
)";

inline constexpr const char* kWaterVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec2 uFog;
uniform vec4 uWave;  // height, length, speed, time
out vec3 vWorld;
out float vFog;
const vec2 D0 = vec2(0.96, 0.29);
const vec2 D1 = vec2(-0.37, 0.93);
const vec2 D2 = vec2(0.71, -0.71);
float wave(vec2 d, float len, float amp, vec2 p) {
  float k = 6.2831853 / (uWave.y * len);
  return uWave.x * amp * sin(k * (dot(d, p) + uWave.w * uWave.z));
}
void main() {
  vec4 wp = uModel * vec4(aPos, 1.0);
  wp.y += wave(D0, 1.0, 0.5, wp.xz) + wave(D1, 0.61, 0.3, wp.xz) + wave(D2, 0.37, 0.2, wp.xz);
  vWorld = wp.xyz;
  vFog = clamp((length(uCamPos - wp.xyz) - uFog.x) * uFog.y, 0.0, 1.0);
  gl_Position = uViewProj * wp;
}
)";

inline constexpr const char* kWaterFS = "#version 330 core\n" SF_SKY_FN R"(
uniform vec3 uCamPos;
uniform vec4 uWave;
uniform vec3 uDeep;
uniform vec3 uShallow;
uniform vec3 uAmbSky;
uniform float uOpacity;
in vec3 vWorld;
in float vFog;
out vec4 frag;
// Slope of one swell: d/dx and d/dz of amp * sin(k * (d.p + t * speed)).
vec2 slope(vec2 d, float len, float amp, vec2 p) {
  float k = 6.2831853 / (uWave.y * len);
  return d * (uWave.x * amp * k * cos(k * (dot(d, p) + uWave.w * uWave.z)));
}
void main() {
  vec2 p = vWorld.xz;
  vec3 toCam = uCamPos - vWorld;
  // Waves smaller than a pixel would shimmer: fade them out with distance.
  float dist = length(toCam);
  float nearFade = clamp(1.0 - dist / 260.0, 0.0, 1.0);
  float farFade = clamp(1.0 - dist / 1400.0, 0.15, 1.0);
  vec2 g = (slope(vec2(0.96, 0.29), 1.0, 0.5, p) + slope(vec2(-0.37, 0.93), 0.61, 0.3, p)) * farFade +
           slope(vec2(0.71, -0.71), 0.37, 0.2, p) * mix(0.2, 1.0, nearFade);
  // Small ripples that only the shading sees, close by.
  g += (slope(vec2(0.2, 0.98), 0.11, 0.06, p) + slope(vec2(-0.86, -0.5), 0.07, 0.04, p)) * nearFade * nearFade;
  vec3 N = normalize(vec3(-g.x, 1.0, -g.y));
  vec3 V = normalize(toCam);
  float ndv = max(dot(N, V), 0.0);
  float fresnel = 0.03 + 0.97 * pow(1.0 - ndv, 5.0);
  vec3 R = reflect(-V, N);
  R.y = abs(R.y);
  vec3 sky = skyColor(R, 0.0);
  float sunLit = max(-uSunDir.y, 0.0);
  vec3 body = mix(uDeep, uShallow, pow(ndv, 1.5) * 0.6) * (uAmbSky * 0.9 + uSunColor * sunLit * 0.55);
  vec3 c = mix(body, sky, fresnel * 0.85);
  float s = max(dot(R, -uSunDir), 0.0);
  c += uSunColor * (pow(s, 220.0) * 2.5 + pow(s, 24.0) * 0.08);
  c = mix(c, uFogColor, vFog);
  frag = vec4(c, mix(uOpacity, 1.0, max(fresnel, vFog)));
}
)";

#undef SF_SKY_FN

inline constexpr const char* kParticleVS = R"(#version 330 core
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

inline constexpr const char* kParticleFS = R"(#version 330 core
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

inline constexpr const char* kLineVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kLineFS = R"(#version 330 core
in vec4 vColor;
out vec4 frag;
void main() { frag = vColor; }
)";

inline constexpr const char* k2dVS = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

inline constexpr const char* k2dFS = R"(#version 330 core
uniform sampler2D uTex;
uniform int uMode;  // 0 plain colour, 1 texture, 2 coverage in the red channel
in vec2 vUV;
in vec4 vColor;
out vec4 frag;
void main() {
  vec4 t = uMode == 0 ? vec4(1.0) : texture(uTex, vUV);
  if (uMode == 2) t = vec4(1.0, 1.0, 1.0, t.r);
  frag = vColor * t;
}
)";

}  // namespace sf::gl
