/*
 * Pins down the text written for floats and integers. Tables fix exact strings for chosen values,
 * and two loops push 200000 pseudo-random floats each through formatFloat or formatCoordinate and
 * read the text back with the C library. formatFloat is held to seven significant digits,
 * formatCoordinate to returning the same float. The last test changes the process-wide C and C++
 * locales and LOCPATH, so it has to put them back before it ends.
 */
#include "export/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <string>

namespace vesk {
namespace {

struct FloatCase {
    const char *name;
    float value;
    const char *text;
};

TEST(NumberFormat, FloatTable)
{
    // Ties are judged on the exact binary value: 0.00048828125 is 2^-11, so its eighth digit is a
    // true 5 and the seventh stays at the even 2.
    const FloatCase cases[] = {
        {"zero", 0.0f, "0"},
        {"negative zero has no sign", -0.0f, "0"},
        {"whole number has no point", 1560.0f, "1560"},
        {"negative whole", -1560.0f, "-1560"},
        {"nearest 1234.5677 rounds to seven digits", 1234.5677f, "1234.568"},
        {"no trailing zeros", 2.5f, "2.5"},
        {"below one keeps its zero", 0.5f, "0.5"},
        {"negative below one", -0.25f, "-0.25"},
        {"binary noise of 0.1 is rounded away", 0.1f, "0.1"},
        {"a third", 1.0f / 3.0f, "0.3333333"},
        {"tie on the exact value goes up to even", 1234567.5f, "1234568"},
        {"tie on the exact value goes down to even", 1234568.5f, "1234568"},
        {"tie below one goes to even", 0.00048828125f, "0.0004882812"},
        {"rounding carries through every nine", std::nextafter(2.0f, 0.0f), "2"},
        {"large whole rounds to seven digits", 16777216.0f, "16777220"},
        {"large has no exponent", 123456789.0f, "123456800"},
        {"1e30 written out", 1e30f, "1000000000000000000000000000000"},
        {"largest float written out", std::numeric_limits<float>::max(), "340282300000000000000000000000000000000"},
        {"tiny has no exponent", 1e-7f, "0.0000001"},
        {"negative tiny", -1e-30f, "-0.000000000000000000000000000001"},
        {"smallest subnormal", -std::numeric_limits<float>::denorm_min(),
         "-0.000000000000000000000000000000000000000000001401298"},
        {"seven significant digits of a small value", 0.000123456789f, "0.0001234568"},
    };
    for (const FloatCase &c : cases) {
        const std::string text = formatFloat(c.value);
        EXPECT_EQ(text, c.text) << c.name;
        // The negative smallest subnormal takes 54 characters: the sign, "0.", 44 zeros and seven
        // digits.
        EXPECT_LE(text.size(), MaxFormattedFloatLength) << c.name;
    }
}

TEST(NumberFormat, ValuesNeverStoredInAnExport)
{
    EXPECT_EQ(formatFloat(std::numeric_limits<float>::quiet_NaN()), "nan");
    EXPECT_EQ(formatFloat(std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ(formatFloat(-std::numeric_limits<float>::infinity()), "-inf");
}

TEST(NumberFormat, IntegerTable)
{
    EXPECT_EQ(formatInteger(0), "0");
    EXPECT_EQ(formatInteger(7), "7");
    EXPECT_EQ(formatInteger(-32768), "-32768");
    EXPECT_EQ(formatInteger(100000), "100000");
    // The magnitude of this value is one more than the largest long long, so negating it before
    // taking digits would overflow.
    EXPECT_EQ(formatInteger(std::numeric_limits<long long>::min()), "-9223372036854775808");
}

// Every float the 7-digit text can name reads back to within half a unit of the
// seventh digit: a check over many magnitudes that no digit is lost or shifted.
TEST(NumberFormat, TextReadsBackWithinTheSeventhDigit)
{
    // A fixed seed repeats the same values on each run; the unsigned arithmetic below wraps at
    // 2^32 by definition.
    std::uint32_t state = 12345;
    for (int n = 0; n < 200000; ++n) {
        state = state * 1664525u + 1013904223u;
        float value;
        // The mask clears the sign and the lowest exponent bit, so the exponent can't be all ones,
        // the pattern of infinity and NaN.
        std::uint32_t bits = state & 0x7f7fffffu; // finite, either sign
        bits |= (state & 1u) << 31;
        std::memcpy(&value, &bits, sizeof value);
        const std::string text = formatFloat(value);
        ASSERT_EQ(text.find_first_of("eE,"), std::string::npos) << text;
        const double back = std::strtod(text.c_str(), nullptr);
        const double exact = value;
        // Zero has no leading digit, so log10 could not give it a unit.
        if (exact == 0.0) {
            ASSERT_EQ(back, 0.0);
            continue;
        }
        // One unit of the seventh digit: for 1234.5677, log10 floors to 3 and the unit is 10^-3,
        // so "1234.568" may be off by 0.0005. The factor just above a half leaves room for
        // rounding in this double arithmetic.
        const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(exact))) - 6);
        ASSERT_LE(std::fabs(back - exact), unit * 0.5000001) << text << " for " << exact;
    }
}

// Saved coordinates are read back into a drawing: every float must come back as
// itself, and every text that already did so stays as it was.
TEST(NumberFormat, CoordinatesReadBackToTheSameFloat)
{
    // Floats near 1234567 lie 0.125 apart. Seven digits would turn both 1234567.75 and 1234567.625
    // into "1234568"; an eighth digit tells them apart.
    const FloatCase cases[] = {
        {"seven digits that read back stay", 1234.5f, "1234.5"},
        {"whole twips stay", 15000.0f, "15000"},
        {"GIS metres a quarter apart", 1234567.75f, "1234567.8"},
        {"GIS metres an eighth apart", 1234567.625f, "1234567.6"},
        {"large whole number in full", 12345678.0f, "12345678"},
        {"nearest 1234.5677 in full", 1234.5677f, "1234.5677"},
        {"negative", -1234567.75f, "-1234567.8"},
        {"largest float", std::numeric_limits<float>::max(), "340282350000000000000000000000000000000"},
        {"smallest subnormal", std::numeric_limits<float>::denorm_min(),
         "0.000000000000000000000000000000000000000000001401298"},
    };
    for (const FloatCase &c : cases)
        EXPECT_EQ(formatCoordinate(c.value), c.text) << c.name;

    std::uint32_t state = 987654321;
    for (int n = 0; n < 200000; ++n) {
        state = state * 1664525u + 1013904223u;
        float value;
        const std::uint32_t bits = (state & 0x7f7fffffu) | ((state & 1u) << 31);
        std::memcpy(&value, &bits, sizeof value);
        const std::string text = formatCoordinate(value);
        ASSERT_EQ(text.find_first_of("eE,"), std::string::npos) << text;
        ASSERT_LE(text.size(), MaxFormattedFloatLength) << text;
        ASSERT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
        const std::string sevenDigits = formatFloat(value);
        // Extra digits are allowed only where seven fail to name the float, so a longer text that
        // also reads back is still an error here.
        if (std::strtof(sevenDigits.c_str(), nullptr) == value) {
            ASSERT_EQ(text, sevenDigits);
        }
    }
}

// A decimal comma in the C locale or the C++ global locale must not reach the files.
class CommaDecimalLocale : public std::numpunct<char>
{
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The escape is the character with value 3, not the digit '3': groups of three, which would
    // make 1234567 read "1.234.567".
    std::string do_grouping() const override { return "\3"; }
};

TEST(NumberFormat, DecimalCommaLocaleDoesNotReachTheText)
{
    const std::locale previousGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaDecimalLocale));
    // Copied because later setlocale calls may overwrite the string returned.
    std::string previousC = std::setlocale(LC_ALL, nullptr);

    // A German locale built for the tests (see CMakeLists.txt) when localedef is there.
    const char *const previousLocPath = std::getenv("LOCPATH");
    // Copied before setenv can invalidate the pointer, which afterwards only tells whether LOCPATH
    // was set at all.
    const std::string savedLocPath = previousLocPath ? previousLocPath : "";
#ifdef VESK_TEST_LOCALE_DIR
    setenv("LOCPATH", VESK_TEST_LOCALE_DIR, 1);
#endif
    const bool germanC = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    // Proves that the C locale really writes a comma; otherwise the checks below would show
    // nothing about it.
    if (germanC) {
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        EXPECT_STREQ(probe, "1,5") << "the German C locale should write a decimal comma";
    }

    EXPECT_EQ(formatFloat(1234.5677f), "1234.568");
    EXPECT_EQ(formatFloat(-0.5f), "-0.5");
    EXPECT_EQ(formatFloat(1234567.0f), "1234567");
    EXPECT_EQ(formatInteger(1234567), "1234567");

    // The checks above use EXPECT, which carries on after a failure; an ASSERT would return early
    // and leave later tests in the changed locale.
    std::setlocale(LC_ALL, previousC.c_str());
    std::locale::global(previousGlobal);
    if (previousLocPath)
        setenv("LOCPATH", savedLocPath.c_str(), 1);
    else
        unsetenv("LOCPATH");
    // GTEST_SKIP returns from the test, so it has to follow the restoring.
    if (!germanC)
        GTEST_SKIP() << "no German C locale could be made; only the C++ locale was checked";
}

} // namespace
} // namespace vesk
