#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vesk {
namespace {

// Runs a stage of `total` items, one update per item and `secondsPerItem` apart on a
// clock of its own, and returns what reached standard error.
std::string progressOf(bool terminal, std::size_t total, double secondsPerItem)
{
    char *buffer = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&buffer, &size);
    double now = 0;
    {
        ProgressLine progress(out, terminal, "axial depths", "lines", 1.0, [&now] { return now; });
        for (std::size_t done = 1; done <= total; ++done) {
            now += secondsPerItem;
            progress.update(done, total);
        }
        progress.finish();
    }
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST(ProgressLine, ShortRunsStaySilent)
{
    EXPECT_EQ(progressOf(false, 1000, 0.0005), "");
    EXPECT_EQ(progressOf(true, 1000, 0.0005), "");
    EXPECT_EQ(progressOf(true, 0, 1.0), "");
}

TEST(ProgressLine, LogGetsOneLinePerTenth)
{
    // The delay passes at item 250: the first line says 25%, then one per tenth.
    const std::string text = progressOf(false, 1000, 0.004);
    std::string expected;
    expected += "vesk-cli: axial depths  25% (250 of 1000 lines)\n";
    for (int tenth = 3; tenth <= 10; ++tenth) {
        char line[80];
        std::snprintf(line, sizeof line, "vesk-cli: axial depths %3d%% (%d of 1000 lines)\n", tenth * 10, tenth * 100);
        expected += line;
    }
    EXPECT_EQ(text, expected);
}

TEST(ProgressLine, TerminalLineIsRewrittenInPlace)
{
    const std::string text = progressOf(true, 200, 0.01);
    EXPECT_TRUE(text.starts_with("\rvesk-cli: axial depths  50% (100 of 200 lines)")) << text;
    EXPECT_TRUE(text.ends_with("\rvesk-cli: axial depths 100% (200 of 200 lines)\n")) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 51) << "one rewrite per percent from 50";
}

} // namespace
} // namespace vesk
