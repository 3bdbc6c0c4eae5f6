#pragma once

#include <cstddef>
#include <string>

namespace vesk {

// Numbers as the text exports write them: plain decimal, '.' as the separator
// whatever the locale (neither the C locale nor the C++ global locale is read),
// never an exponent. Nothing here can fail.

// Plain decimal, '-' when negative, no leading zeros.
std::string formatInteger(long long value);

// At most 7 significant digits of the float's exact value, rounded to nearest with
// ties to the even digit; no trailing zeros; no point when the rounded value is
// whole; a zero before the point below 1 ("0.5"); '-' when negative. Every
// magnitude is written out in plain digits: 1e30f gives "1000000000000000000000000000000"
// and 1e-30f gives "0.000000000000000000000000000001". Negative zero is written "0".
// Values the exports never hold are written "nan", "inf" and "-inf".
std::string formatFloat(float value);

// A coordinate of a saved line, which is read back into a drawing: the text of
// formatFloat wherever that reads back to the same float, otherwise the shortest
// plain decimal that does (up to nine significant digits), so that reopening a
// saved map gives the very lines that were saved: 1234567.75f is "1234567.8"
// (the float nearest 1234567.8), not "1234568", and 12345678.0f is "12345678".
std::string formatCoordinate(float value);

// The fewest digits that read back as the same double, in plain decimal (never
// an exponent); negative zero is written "0". For values worked out in double,
// such as where a problem of a map lies.
std::string formatShortest(double value);

// The longest text formatFloat or formatCoordinate can give (the smallest subnormal float, negative).
inline constexpr std::size_t MaxFormattedFloatLength = 56;
inline constexpr std::size_t MaxFormattedIntegerLength = 20;

// The same texts written into a caller's buffer of at least the lengths above, for
// writers that build large files without a string per number. Each returns the
// end of what it wrote.
char *writeInteger(char *out, long long value);
char *writeFloat(char *out, float value);
char *writeCoordinate(char *out, float value);

} // namespace vesk
