#include "number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vesk {

char *writeInteger(char *out, long long value)
{
    return std::to_chars(out, out + MaxFormattedIntegerLength, value).ptr;
}

namespace {

// Writes sign, digits and the power of ten as plain decimal: the number is
// 0.DIGITS times 10^pointPosition. No exponent, no trailing zeros after the point.
char *writePlainDecimal(char *out, bool negative, const char *digits, int digitCount, int pointPosition)
{
    if (negative)
        *out++ = '-';
    if (pointPosition <= 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = 0; i < -pointPosition; ++i)
            *out++ = '0';
        std::memcpy(out, digits, static_cast<std::size_t>(digitCount));
        return out + digitCount;
    }
    if (pointPosition >= digitCount) {
        std::memcpy(out, digits, static_cast<std::size_t>(digitCount));
        out += digitCount;
        for (int i = digitCount; i < pointPosition; ++i)
            *out++ = '0';
        return out;
    }
    std::memcpy(out, digits, static_cast<std::size_t>(pointPosition));
    out += pointPosition;
    *out++ = '.';
    std::memcpy(out, digits + pointPosition, static_cast<std::size_t>(digitCount - pointPosition));
    return out + (digitCount - pointPosition);
}

// The special values, or nullptr when the value is an ordinary nonzero number.
char *writeSpecial(char *out, float value)
{
    if (std::isnan(value)) {
        *out++ = 'n';
        *out++ = 'a';
        *out++ = 'n';
        return out;
    }
    if (std::isinf(value)) {
        if (value < 0)
            *out++ = '-';
        *out++ = 'i';
        *out++ = 'n';
        *out++ = 'f';
        return out;
    }
    if (value == 0.0f) {
        *out = '0';
        return out + 1;
    }
    return nullptr;
}

// Scientific text "[-]d.ddde[+-]XX" of to_chars, rewritten in plain decimal.
char *rewritePlain(char *out, const char *scientific, const char *end)
{
    const char *p = scientific;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[16];
    int digitCount = 0;
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.')
            digits[digitCount++] = *p;
    }
    int exponent = 0;
    if (p < end)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    while (digitCount > 1 && digits[digitCount - 1] == '0')
        --digitCount;
    return writePlainDecimal(out, negative, digits, digitCount, exponent + 1);
}

} // namespace

char *writeFloat(char *out, float value)
{
    if (char *end = writeSpecial(out, value))
        return end;
    // The double holds the float exactly, and to_chars with a precision rounds the
    // exact binary value (ties to even) without consulting any locale: this gives
    // the 7 significant digits as "d.dddddde+XX".
    char scientific[32];
    const auto result = std::to_chars(scientific, scientific + sizeof scientific, static_cast<double>(value),
                                      std::chars_format::scientific, 6);
    return rewritePlain(out, scientific, result.ptr);
}

char *writeCoordinate(char *out, float value)
{
    char *end = writeFloat(out, value);
    float back = 0.0f;
    const auto read = std::from_chars(out, end, back);
    if (std::isnan(value) || (read.ec == std::errc() && back == value))
        return end;
    // Shortest digits that read back to this very float (up to nine).
    char scientific[32];
    const auto result = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
    return rewritePlain(out, scientific, result.ptr);
}

std::string formatInteger(long long value)
{
    char buffer[MaxFormattedIntegerLength];
    return std::string(buffer, writeInteger(buffer, value));
}

std::string formatFloat(float value)
{
    char buffer[MaxFormattedFloatLength];
    return std::string(buffer, writeFloat(buffer, value));
}

std::string formatCoordinate(float value)
{
    char buffer[MaxFormattedFloatLength];
    return std::string(buffer, writeCoordinate(buffer, value));
}

std::string formatShortest(double value)
{
    if (value == 0)
        value = 0;
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return std::string(text, written.ptr);
}

} // namespace vesk
