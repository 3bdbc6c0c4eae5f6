#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

// From total depths to the values the result windows draw. Plain arithmetic on
// the caller's numbers; nothing here fails.

// 1/T in double stored as float; 0 where T is 0.
std::vector<float> rawAccessibility(std::span<const std::int64_t> totals);

// float32 normalisation: max starts at -1, min at 100000; (v-min)/(max-min) when
// max>min, else all 1.
std::vector<float> normaliseAccessibility(std::span<const float> raw);

// Pen width in pixels of a line in the axial result: round-half-even(v*10 + 1),
// 1..11 for values 0..1.
int axialPenWidth(float value);

// Disc radius in twips of a junction in the junction result:
// round-half-even(sqrt(f32(v*50000 + 10000)) as float), 100..245 for values 0..1.
int junctionDiscRadius(float value);

// The same radius unrounded, as the junction colour map draws it.
float colourMapDiscRadius(float value);

} // namespace vesk
