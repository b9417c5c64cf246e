// The operations of the procedural texture generator, on the layers of texture_layers.h. Layer
// arguments are 0 to 5 and the layers must exist: RunTextureOperation (texture_program.h) checks
// both for data from files; the engine's own callers pass constants.
//
// Results are bytes: "clamped" values are 0 at or below 0, 255 at or above 255 and truncated in
// between; other results keep the low byte of the truncated value. Operations that look at other
// positions than the one they write copy their source into layer 5 first and read only there, so
// that the source and destination may be the same layer.
#pragma once

#include <array>
#include <cstdint>

namespace glozmu {

using LayerColour = std::array<uint8_t, 3>;

// Sources (they overwrite their layer).

// Random values & (levels - 1) on a grid of `step` pixels (seeding the generator first unless
// seed is 0), then each grid cell filled by cosine interpolation of its corners.
void Noise(int32_t layer, int32_t step, int32_t seed, int32_t levels, bool colour);
// Noise of one level (a black layer that seeds and draws), then up to octaves - 1 finer octaves
// added with saturation, levels scaled by persistence / 256 and the step halved each time.
void FractalNoise(int32_t layer, int32_t step, int32_t seed, int32_t levels, int32_t persistence,
                  int32_t octaves, bool colour);
void SinePlasma(int32_t layer, float fx, float fy, float amplitude);
void RadialSpot(int32_t layer, float k);
void Fill(int32_t layer, int32_t red, int32_t green, int32_t blue);
// The first pixel is colour 2. Cells of zero width or height are refused.
void Checker(int32_t layer, int32_t cellWidth, int32_t cellHeight, LayerColour colour1, LayerColour colour2);
// At most 16 blobs.
void Blobs(int32_t layer, int32_t seed, int32_t count, bool colour);
void Mandelbrot(int32_t layer, float xMin, float yMin, float xMax, float yMax);
void CellularAutomaton(int32_t layer, int32_t seed, int32_t rule);

// Two layers into a destination, per pixel and channel.
void Mix(int32_t a, int32_t b, int32_t destination, float fa, float fb);
void Multiply(int32_t a, int32_t b, int32_t destination, float fa, float fb);
void Dissolve(int32_t a, int32_t b, int32_t destination, float fa, float fb);
void MinSelect(int32_t a, int32_t b, int32_t destination, float fa, float fb);
void MaxSelect(int32_t a, int32_t b, int32_t destination, float fa, float fb);
void Xor(int32_t a, int32_t b, int32_t destination, float fa, float fb);
void Or(int32_t a, int32_t b, int32_t destination, float fa, float fb);
void And(int32_t a, int32_t b, int32_t destination, float fa, float fb);

// Colour transforms, per pixel and channel.
void ScaleChannels(int32_t source, int32_t destination, float fr, float fg, float fb);
void HsvScale(int32_t source, int32_t destination, float fh, float fs, float fv);
void AddConstant(int32_t source, int32_t destination, int32_t dr, int32_t dg, int32_t db);
void HsvShift(int32_t source, int32_t destination, float dh, float ds, float dv);
void SineRemap(int32_t source, int32_t destination, float fr, float fg, float fb);
void Equalize(int32_t source, int32_t destination);
void Stretch(int32_t source, int32_t destination);
void Invert(int32_t source, int32_t destination);
// Rotation left by 0 to 8 bits; other counts are clamped to that range.
void RotateBits(int32_t source, int32_t destination, int32_t bits);

// Neighbourhood filters over the 3 x 3 pixels around each one, wrapped.
void EdgeMagnitude(int32_t source, int32_t destination);
void Blur(int32_t source, int32_t destination);
void Sharpen(int32_t source, int32_t destination);
void EdgeVertical(int32_t source, int32_t destination);
void EdgeHorizontal(int32_t source, int32_t destination);
// Triangle-weighted row blur; radii are clamped to 0 .. 65,535.
void BlurHorizontal(int32_t source, int32_t destination, int32_t radius);
void MirrorBlend(int32_t source, int32_t destination, int32_t radius);
void Median(int32_t source, int32_t destination);
void GradientAngle(int32_t source, int32_t destination);
void Erode(int32_t source, int32_t destination);
void Dilate(int32_t source, int32_t destination);

// Geometric operations.
void SineDistort(int32_t source, int32_t destination, float a, float b, float c, float d);
void Twirl(int32_t source, int32_t destination, float strength, float falloff);
void Displace(int32_t source, int32_t map, int32_t destination, float fx, float fy);
void Shrink(int32_t source, int32_t destination);
// bits are clamped to 0 .. 16.
void Scatter(int32_t source, int32_t destination, int32_t seed, int32_t bits);
void Shift(int32_t source, int32_t destination, int32_t dx, int32_t dy);
// Quadrants 1 to 4; others are refused.
void Kaleidoscope(int32_t source, int32_t destination, int32_t quadrant);
void Tunnel(int32_t source, int32_t destination, float depth);
void LogPolar(int32_t source, int32_t destination);

}  // namespace glozmu
