#include "number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vesk {

char *writeInteger(char *out, long long value)
{
    return std::to_chars(out, out + MaxFormattedIntegerLength, value).ptr;
}

char *writeFloat(char *out, float value)
{
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return out + 3;
    }
    if (std::isinf(value)) {
        if (value < 0)
            *out++ = '-';
        std::memcpy(out, "inf", 3);
        return out + 3;
    }
    if (value == 0.0f) {
        *out = '0';
        return out + 1;
    }

    // The double holds the float exactly, and to_chars with a precision rounds the
    // exact binary value (ties to even) without consulting any locale: this gives
    // the 7 significant digits as "d.dddddde+XX".
    char scientific[32];
    const auto result = std::to_chars(scientific, scientific + sizeof scientific,
                                      static_cast<double>(value), std::chars_format::scientific, 6);
    const char *p = scientific;
    if (*p == '-') {
        *out++ = '-';
        ++p;
    }
    char digits[7];
    int digitCount = 0;
    for (; p < result.ptr && *p != 'e'; ++p) {
        if (*p != '.')
            digits[digitCount++] = *p;
    }
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), result.ptr, exponent);
    while (digitCount > 1 && digits[digitCount - 1] == '0')
        --digitCount;

    // The number is 0.DIGITS times 10^pointPosition.
    const int pointPosition = exponent + 1;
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

} // namespace vesk
