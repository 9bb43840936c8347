// Private to platform/render: the GLSL ES 3.00 sources of the renderer's programs.
#pragma once

namespace k9::shaders {

// Meshes: per-vertex position, normal, colour, uv; per-instance model matrix and tint.
// The lit program is built in variants, one per combination the materials use: the renderer puts "#version 300 es"
// and the defines PATTERN (0..5, the Pattern enum), SHADOWS, SOFT_SHADOWS, UNLIT, USE_TEX (0/1) and SHADING
// (Renderer::Shading: 0 lit, 1 flat, 2 a count of shaded fragments) in front of these bodies. Mesa's software
// rasteriser runs both sides of every branch for every pixel, so a branch on a uniform costs as much as the code it
// skips; with the choices made at compile time each pixel pays only for the pattern and lighting it shows.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iTint;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec2 uFog;  // the fog's start and 1 / (end - start), metres
uniform vec3 uSunDir;
uniform float uExposure;
// Linear colours (the sRGB ones squared), worked out once per camera rather than per pixel; uSkyLin is the
// mean of the horizon and the zenith. The ambient from the ground below to the sky above, scaled by its
// strength, as its middle and its half-span (ambient = mid + half * n.y).
uniform vec3 uSunLin;
uniform vec3 uSkyLin;
uniform vec3 uAmbientMid;
uniform vec3 uAmbientHalf;
uniform vec3 uFogLin;
// The material's: how smooth (the highlight's strength and sharpness), how much it glows, its rim light (a bright
// edge where the surface turns away from the eye).
uniform float uSmooth;
uniform float uEmission;
uniform float uRim;
#if SHADOWS && SHADING == 0
uniform mat4 uLightViewProj;
// The near square's coordinates from the far one's: the same sun's view, a smaller square (scale, offset).
uniform vec3 uNearScale;
uniform vec3 uNearOffset;
uniform vec2 uShadowBias;   // depth bias per texel: near square, far square
uniform vec2 uShadowTexel;  // a texel of the map, across (the far and the near square side by side) and up
// The point in the far square of the shadow map (x, y 0..1 across it, z its depth; an orthographic view, so
// exact when interpolated). The near square's point is a scale and shift of it, made per pixel from flat inputs:
// cheaper on the software rasteriser than interpolating a second point.
out vec3 vShadowPos;
flat out vec4 vK6;
flat out vec4 vK7;
#endif
#if SHADING == 0
// The way to the eye in units of the fog's depth (end - start), and in w where the fog starts in those units.
out vec4 vToEye;
// The camera's values, the same at every vertex, handed to the pixels as flat inputs: the software rasteriser
// fetches every uniform a pixel reads lane by lane (a dozen instructions a value for each eight pixels), a flat
// input with one load. What each holds is listed in kLitFragment.
flat out vec4 vK0;
flat out vec4 vK1;
flat out vec4 vK2;
flat out vec4 vK3;
flat out vec4 vK4;
flat out vec4 vK5;
#endif
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
#if USE_TEX
out vec2 vUv;
#endif
// The shadow-map position is worked out per vertex: on the software rasteriser the main thread's set-up time
// goes by triangles, not by their outputs, while a matrix product per pixel is paid over the whole screen.
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  // Unit length here, where it is one division a vertex: the pixel makes do with a step of Newton's method.
  vNormal = normalize(mat3(m) * aNormal);
  vColor = aColor * iTint;
#if SHADING == 0
#if SHADOWS
  vec3 pf = (uLightViewProj * w).xyz * 0.5 + 0.5;
  vShadowPos = pf;
  vK6 = vec4(uNearScale, uShadowBias.x);
  vK7 = vec4(uNearOffset, uShadowBias.y);
  float nearReach = 0.5 - 3.0 * uShadowTexel.y;
#else
  float nearReach = 0.0;
#endif
  vToEye = vec4((uCamPos - w.xyz) * uFog.y, uFog.x * uFog.y);
  vK0 = vec4(uSunDir, uExposure);
  vK1 = vec4(uSunLin, nearReach);
  vK2 = vec4(uSkyLin, uAmbientMid.r);
  vK3 = vec4(uAmbientHalf, uAmbientMid.g);
  vK4 = vec4(uFogLin, uAmbientMid.b);
  vK5 = vec4(uSmooth * 0.6, mix(8.0, 90.0, uSmooth), uEmission, uRim);
#endif
#if USE_TEX
  vUv = aUv;
#endif
  gl_Position = uViewProj * w;
}
)";

// Colours are squared on the way in and square-rooted on the way out, so light and fog are mixed
// in roughly linear light. The inputs must match kLitVertex under the same defines, and
// uShadowTexel, declared in both stages, must keep the same precision. Distances are in fog
// depths: with fog from 20 to 100 m, vToEye.w is 0.25, and a point 60 m away has length 0.75, so
// ft and fog are both 0.5. Wrapped sunlight reaches zero at ndl = -0.2. The final shoulder leaves
// channels up to 0.8 alone and brings 1.8 down to 1.8 / 2 = 0.9.
inline constexpr const char* kLitFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
#if USE_TEX
in vec2 vUv;
#endif
#if SHADING == 0
#if SHADOWS
in vec3 vShadowPos;
flat in vec4 vK6;  // the near square's point from the far one's: scale; the near square's depth bias per texel
flat in vec4 vK7;  // the offset; the far square's depth bias per texel
#endif
in vec4 vToEye;
flat in vec4 vK0;  // the way to the sun; the exposure
flat in vec4 vK1;  // the sun's colour; how far from the near square's middle (0..0.5) it is looked up
flat in vec4 vK2;  // the sky's colour; the ambient's middle, red
flat in vec4 vK3;  // the ambient's half-span; its middle, green
flat in vec4 vK4;  // the fog's colour; the ambient's middle, blue
flat in vec4 vK5;  // the material's highlight strength and sharpness, its glow, its rim light
#endif
uniform vec4 uColor;
uniform vec4 uColor2;
uniform float uPatternScale;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
#if SOFT_SHADOWS
uniform vec2 uShadowTexel;  // a texel of the map, across (the far and the near square side by side) and up
#endif
out vec4 fragColor;

// A hash without sin (which the software rasteriser evaluates as a long polynomial): 0..1 per lattice point.
float Hash(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}
float Noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}
float Lines(vec2 p, float halfWidth) {
  vec2 f = fract(p);
  vec2 d = min(f, 1.0 - f);
  vec2 w = fwidth(p) * 0.75;
  vec2 l = 1.0 - smoothstep(vec2(halfWidth), vec2(halfWidth) + w, d);
  return max(l.x, l.y);
}
#if PATTERN == 5
// How much of [x - w/2, x + w/2] lines of half-width h centred on the integers cover: the integral of the
// line from 0 over the footprint. Near, it is the line's sharp edge; far, where a pixel spans many cells, it
// is the lines' share of a cell, so a mesh fades to a veil instead of shimmering.
float LinesUpTo(float x, float h) {
  float f = fract(x);
  return floor(x) * 2.0 * h + min(f, h) + max(f - 1.0 + h, 0.0);
}
float WireMesh(vec2 p, float h) {
  vec2 w = max(fwidth(p), vec2(1e-4));
  float kx = (LinesUpTo(p.x + 0.5 * w.x, h) - LinesUpTo(p.x - 0.5 * w.x, h)) / w.x;
  float ky = (LinesUpTo(p.y + 0.5 * w.y, h) - LinesUpTo(p.y - 0.5 * w.y, h)) / w.y;
  return 1.0 - (1.0 - kx) * (1.0 - ky);
}
#endif
#if SHADOWS && SHADING == 0
float ShadowAt(float ndl) {
  // Fade out toward the far square's rim so that its edge never shows (also covers points outside the map):
  // a linear ramp over its outer 8 %. The distance to the nearest edge is 0.5 - |p - 0.5| on either axis.
  vec3 pf = vShadowPos;
  vec2 af = abs(pf.xy - 0.5);
  float rim = clamp((0.5 - max(af.x, af.y)) * 12.5, 0.0, 1.0) * step(pf.z, 1.0);
  // The near square where it covers this point (with room for the filter's reach), else the far one: one
  // lookup either way, in the left (far) or right (near) half of the map. Chosen by a weight of 0 or 1 rather
  // than a branch: the software rasteriser runs both sides of a branch and pays for the masks besides.
  vec3 pn = pf * vK6.xyz + vK7.xyz;
  vec2 an = abs(pn.xy - 0.5);
  float near = step(max(an.x, an.y), vK1.w) * step(pn.z, 1.0);
  vec3 p = mix(pf, pn, near);
  float bias = mix(vK7.w, vK6.w, near);
  vec3 q = vec3(p.x * 0.5 + near * 0.5, p.y, p.z - bias * (2.6 - 2.0 * max(ndl, 0.0)));
#if SOFT_SHADOWS
  // Four bilinear compares (each already a 2x2 filter) 0.75 texels out on the diagonals: together a 4x4 tent
  // whose middle texels all weigh in, so shadows of thin parts one texel across (mullions, rails) are kept, with
  // a soft edge. Each compare is a long run of code on the software rasteriser: four, not more.
  vec2 o = uShadowTexel * 0.75;
  float s = texture(uShadow, vec3(q.xy + vec2(-o.x, -o.y), q.z)) + texture(uShadow, vec3(q.xy + vec2(o.x, -o.y), q.z)) +
            texture(uShadow, vec3(q.xy + vec2(-o.x, o.y), q.z)) + texture(uShadow, vec3(q.xy + vec2(o.x, o.y), q.z));
  s *= 0.25;
#else
  // One bilinear compare: the sampler's own 2x2 filter, a texel-wide soft edge. The near square's texels are a
  // centimetre or two round the dog, the far square's a few centimetres: the steps do not show, and a compare
  // is a long run of code on the software rasteriser.
  float s = texture(uShadow, q);
#endif
  return 1.0 - rim + rim * s;
}
#endif
void main() {
  vec4 base = vColor * uColor;
#if USE_TEX
  base *= texture(uTex, vUv);
#endif
  // The interpolated normal between unit ones is a little short (by at most a few per cent where neighbouring
  // normals differ by 30 degrees): one Newton step towards 1 / |n| brings it within a thousandth, without the
  // square root and the division that the software rasteriser makes of normalize().
  vec3 n = vNormal * (1.5 - 0.5 * dot(vNormal, vNormal));
  if (!gl_FrontFacing) n = -n;
#if PATTERN != 0
  vec2 p = abs(n.y) > 0.7 ? vWorld.xz : (abs(n.x) > abs(n.z) ? vWorld.zy : vWorld.xy);
  p /= uPatternScale;
#if PATTERN == 1
  float k = Lines(p, 0.02);
  base.rgb *= 0.97 + 0.06 * Hash(floor(p));
#elif PATTERN == 2
  float k = mod(floor(p.x) + floor(p.y), 2.0);
#elif PATTERN == 3
  float k = step(0.5, fract(p.x));
#elif PATTERN == 4
  float k = Noise(p) * 0.6 + Noise(p * 3.7) * 0.3 + Noise(p * 11.0) * 0.1;
#else
  float k = WireMesh(p, 0.03);
  base.a = mix(base.a, uColor2.a, k);
#endif
  base.rgb = mix(base.rgb, uColor2.rgb * vColor.rgb, k);
#endif
#if SHADING == 1
  fragColor = base;
#elif SHADING == 2
  fragColor = vec4(1.0 / 255.0, 0.0, 0.0, 0.0);
#else
  // The distance and the direction to the eye, in the fog's units, from one inverse square root.
  vec3 toEye = vToEye.xyz;
  float d2 = max(dot(toEye, toEye), 1e-20);
  float invDist = inversesqrt(d2);
  float ft = clamp(d2 * invDist - vToEye.w, 0.0, 1.0);
  float fog = ft * ft * (3.0 - 2.0 * ft);
  vec3 fogLin = vK4.rgb;
#if UNLIT
  vec3 cu = base.rgb * base.rgb;
  fragColor = vec4(sqrt(mix(cu, fogLin, fog)), base.a);
#else
  vec3 sunDir = vK0.xyz;
  vec3 albedo = base.rgb * base.rgb;
  float ndl = dot(n, sunDir);
  float wrap = clamp(ndl * (1.0 / 1.2) + (0.2 / 1.2), 0.0, 1.0);
#if SHADOWS
  // Turned 0.2 or more past the sun the surface gets neither its light (wrap) nor its highlight: the shadow
  // changes nothing there. It is looked up all the same: the software rasteriser would run the lookup under a
  // branch for every pixel anyway.
  float sh = ShadowAt(ndl);
#else
  float sh = 1.0;
#endif
  vec3 sunLin = vK1.rgb;
  vec3 skyLin = vK2.rgb;
  vec3 ambient = vec3(vK2.w, vK3.w, vK4.w) + vK3.rgb * n.y;
  vec3 v = toEye * invDist;
  float nv = dot(n, v);
  // The sun's highlight, x^e by Schlick's rational form x / (e - (e - 1) x) (no pow: a long polynomial pair per
  // pixel here), of x = n.h with h the half-way vector (l + v) / |l + v|: written as a / (e |l + v| - (e - 1) a)
  // with a = n.(l + v), one square root and one division rather than normalize()'s and the form's own.
  float e = vK5.y;
  float a = max(ndl + nv, 0.0), lv = sqrt(max(2.0 + 2.0 * dot(sunDir, v), 1e-8));
  float highlight = a / (e * lv - (e - 1.0) * a) * vK5.x * step(0.0, ndl);
  float facing = 1.0 - max(nv, 0.0);
  float rim = facing * facing * facing;
  // The sky's faint sheen on every edge, and the material's own rim light (the dog's fur), which does not take
  // the albedo: a dark coat still gets a bright outline against the floor.
  vec3 c = albedo * (sunLin * wrap * (0.12 + 0.88 * sh) + ambient) + sunLin * highlight * sh +
           skyLin * rim * (albedo * 0.12 + vK5.w);
  c = mix(c, albedo, vK5.z);
  c *= vK0.w;
  c = mix(c, fogLin, fog);
  // A soft shoulder so that bright sunlit white does not clip: c / k per channel, by one division of the three
  // divisors' product (each 1 to a few).
  vec3 sk = 1.0 + max(c - 0.8, 0.0);
  c *= vec3(sk.y * sk.z, sk.x * sk.z, sk.x * sk.y) / (sk.x * sk.y * sk.z);
  fragColor = vec4(sqrt(c), base.a);
#endif
#endif
}
)";

// The locations 0 and 4 to 7 are those of aPos and the instance matrix in kLitVertex, so a vertex
// array laid out for that program feeds this one too; renumber them in both or in neither.
// Normals, colours and uvs are not read, as only the position matters for depth. The model matrix
// is applied to the point first, so a vertex costs two matrix-by-vector products instead of a full
// matrix product. This source carries its own version line, which has to be the very first thing
// in the string: nothing may be put in front of it.
inline constexpr const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";

// The colour is a constant because the result that counts is the depth, which the rasteriser takes
// from gl_Position, polygon offset included. Leaving gl_FragDepth unwritten matters: writing it
// would replace that offset depth and keep the driver from testing depth before the shader runs.
// No texture or alpha is read, so a mesh drawn with this leaves the depth of its whole geometry,
// even where its material would look see-through.
inline constexpr const char* kDepthFragment = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// The glow of a mesh hidden behind others: its shape in one flat colour (premultiplied by nothing; blended).
inline constexpr const char* kGlowFragment = R"(#version 300 es
precision mediump float;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// Copies the kept shadow map's depth into the every-frame one over the viewport (a texel rectangle): a
// triangle covering it, each pixel's depth read from the same texel. Drawn by the rasteriser's threads, where a
// depth blit is a copy on the drawing thread that first waits for the drawing before it.
inline constexpr const char* kDepthCopyVertex = R"(#version 300 es
const vec2 kCorners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
void main() { gl_Position = vec4(kCorners[gl_VertexID], 0.0, 1.0); }
)";

// gl_FragCoord counts window pixels from the corner of the whole target, not of the viewport: the
// pixel centred on (1029.5, 20.5) reads texel (1029, 20). Both maps must therefore share one size
// and layout, and the near square needs no offset here. CopyKeptShadows draws this with GL_ALWAYS
// because the kept depth is often farther than what a moving caster left last frame, and a
// nearest-wins test would keep that old shadow. highp is needed on the sampler and the floats:
// mediump promises only about ten bits, too few for 16-bit depths or for half-texel positions in a
// large map.
inline constexpr const char* kDepthCopyFragment = R"(#version 300 es
precision highp float;
uniform highp sampler2D uKept;
out vec4 fragColor;
void main() {
  gl_FragDepth = texelFetch(uKept, ivec2(gl_FragCoord.xy), 0).r;
  fragColor = vec4(1.0);
}
)";

// The sky: a full-screen triangle; the view direction of each pixel picks the gradient, a sun disc and glow.
// The view direction from the near to the far plane is linear across the screen, so it is found at the
// triangle's corners and interpolated (normalised per pixel).
// The sky over the rectangles of uBands (NDC x0, y0, x1, y1), six vertices each: the bands of screen rows where
// no solid box covers the view (one band of the whole screen when that is not known).
inline constexpr const char* kSkyVertex = R"(
const ivec2 kCorners[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
uniform vec4 uBands[24];
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
  vec4 band = uBands[gl_VertexID / 6];
  ivec2 k = kCorners[gl_VertexID % 6];
  vec2 ndc = vec2(k.x == 1 ? band.z : band.x, k.y == 1 ? band.w : band.y);
  vec4 a = uInvViewProj * vec4(ndc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(ndc, 1.0, 1.0);
  vDir = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(ndc, 1.0, 1.0);  // the far plane: behind every mesh, passes only where none was drawn
}
)";

// Both branches give uSkyHorizon at up = 0, so no seam shows there. Below it the ground takes over
// quickly: half mixed at up = -0.06, complete at -0.12, about 7 degrees down. The direction is
// normalised first because these limits and the sun's powers assume unit length, uSunDir included.
// The power 900 falls to half about 2 degrees from the sun and makes the disc; the power 12 does
// so at about 19 degrees and makes the glow. Clamping s at 0 keeps pow off negative bases, where
// it is undefined. Unlike kLitFragment, this mixes and writes the colours as given, without
// squaring or square root.
inline constexpr const char* kSkyFragment = R"(
precision highp float;
in vec3 vDir;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
#ifdef COUNT_FRAGMENTS
  fragColor = vec4(1.0 / 255.0, 0.0, 0.0, 0.0);
  return;
#endif
  vec3 d = normalize(vDir);
  float up = d.y;
  vec3 c;
  if (up >= 0.0) c = mix(uSkyHorizon, uSkyTop, pow(up, 0.55));
  else c = mix(uSkyHorizon, uGround, smoothstep(0.0, 0.12, -up));
  float s = max(dot(d, uSunDir), 0.0);
  c += uSunColor * (pow(s, 900.0) * 1.2 + pow(s, 12.0) * 0.18);
  fragColor = vec4(c, 1.0);
}
)";

}  // namespace k9::shaders
