/*
 * Checks the reader that turns comma-separated text into PreciseLine rows and the step that
 * narrows those rows to float AxialLine values. Two tables drive parseLines over text in memory,
 * one of accepted input and one of exact error messages. The later tests go through readLinesFile,
 * with real files and pipes in the temporary directory, and the last one calls toAxialLines. A
 * result carries either rows or an error text, and the error is empty on success, so tests check
 * it before they touch the rows.
 */
#include "io/line_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {
namespace {

namespace fs = std::filesystem;

// parseLines opens nothing under this name; it is the label that starts the expected errors, as in
// "map.txt:2: ...".
const std::string Name = "map.txt";

// Makes the character '0', not NUL bytes, so the result can be spliced into a number as digits.
std::string zeros(std::size_t n)
{
    return std::string(n, '0');
}

// Covers numbered records, whose first field counts up from 1, and rows under a header, where
// names match in either case and columns other than the four coordinates are ignored. There
// "7,4,"a, b",3,1,2" under "Ref,y2,Connectivity,X2,x1,Y1" gives {1, 2, 3, 4}: the quoted comma
// does not split a field, and Ref need not start at 1.
TEST(LineReader, ReadsBothForms)
{
    const struct {
        const char *name;
        // Digits and exponent must be weighed together: 2000 zeros after the point, then 25e2000,
        // is exactly 0.25, though the digits alone would underflow to zero.
        std::string text;
        // Expected rows in the order x1, y1, x2, y2, without the leading record number.
        std::vector<PreciseLine> lines;
    } cases[] = {
        {"the program's own export, CR LF",
         "1,0,1000,2000,1000\r\n2,1000,0,1000,2000\r\n",
         {{0, 1000, 2000, 1000}, {1000, 0, 1000, 2000}}},
        {"LF and no newline at the end", "1,0,0,1,1\n2,-1.5,2.25,3,4", {{0, 0, 1, 1}, {-1.5, 2.25, 3, 4}}},
        {"blank lines, blanks around fields, a byte order mark",
         "\xEF\xBB\xBF\r\n 1 ,\t0, 0 ,1,1 \r\n\r\n  \n2,5,6,7,8\n\n",
         {{0, 0, 1, 1}, {5, 6, 7, 8}}},
        {"decimal forms and 1e30",
         "1,.5,7.,1E3,-2.5e-3\n2,1e30,-1e30,0,0\n",
         {{0.5, 7, 1000, -0.0025}, {1e30, -1e30, 0, 0}}},
        {"coordinates kept in double precision",
         "1,835.696268,1568.675646,932.377854,831.866556\n",
         {{835.696268, 1568.675646, 932.377854, 831.866556}}},
        {"thousands of digits", "1,1." + zeros(3000) + "1,0." + zeros(2000) + "25e2000,0,0\n", {{1, 0.25, 0, 0}}},
        {"too small for a double or a float is zero alike",
         "1,1e-400,-1e-400,1e-320,0.0001e-99999999999999999999\n",
         {{0, -0.0, 1e-320, 0}}},
        {"a line after a lone CR once lines end in LF", "1,0,0,1,1\n2,0,0,1,1\r\n", {{0, 0, 1, 1}, {0, 0, 1, 1}}},
        {"header in any order with a Ref column and others ignored",
         "Ref,y2,Connectivity,X2,x1,Y1\r\n7,4,\"a, b\",3,1,2\r\n8,8,,7,5,6\r\n",
         {{1, 2, 3, 4}, {5, 6, 7, 8}}},
        {"quoted header names and numbers", "\"x1\",\"y1\",\"x2\",\"y2\"\n\"1\", \"2\" ,3,4\n", {{1, 2, 3, 4}}},
        {"a header and nothing else", "x1,y1,x2,y2\r\n", {}},
        {"empty text", "", {}},
        {"only blank lines", "\n\r\n \t\n", {}},
    };
    for (const auto &c : cases) {
        const LineReadResult result = parseLines(c.text, Name);
        // Stops here on failure, because the next line dereferences the result and needs rows to
        // be there.
        ASSERT_TRUE(result.ok()) << c.name << ": " << result.error();
        EXPECT_EQ(*result, c.lines) << c.name;
    }
}

TEST(LineReader, NamesFileLineAndFault)
{
    const struct {
        const char *name;
        // A std::string with an explicit length keeps the NUL bytes that a plain literal would be
        // cut at. The UTF-16 literals are split so that "\0" followed by a digit is not read as
        // one longer octal escape.
        std::string text;
        const char *error;
    } cases[] = {
        {"too few fields", "1,0,0,1\n", "map.txt:1: expected 5 fields (i,x1,y1,x2,y2), found 4"},
        {"too many fields", "1,0,0,1,1\r\n2,0,0,1,1,9\r\n", "map.txt:2: expected 5 fields (i,x1,y1,x2,y2), found 6"},
        {"numbering starts at 1", "2,0,0,1,1\n", "map.txt:1: line number 2 where 1 was expected"},
        {"numbering out of order", "1,0,0,1,1\n1,0,0,1,1\n", "map.txt:2: line number 1 where 2 was expected"},
        {"line number not whole", "1,0,0,1,1\n2.0,0,0,1,1\n", "map.txt:2: the line number is not a whole number"},
        {"line number beyond any integer", "1,0,0,1,1\n" + std::string(40, '9') + ",0,0,1,1\n",
         "map.txt:2: the line number is not a whole number"},
        {"word for a number", "1,abc,0,1,1\n", "map.txt:1: x1 is not a number"},
        {"empty field", "1,0,0,1,\n", "map.txt:1: y2 is empty"},
        {"number with trailing text", "1,0,0,1m,1\n", "map.txt:1: x2 is not a number"},
        {"hexadecimal", "1,0x10,0,1,1\n", "map.txt:1: x1 is not a number"},
        {"NUL byte", std::string("1,0,0\0,1,1\n", 11), "map.txt:1: y1 is not a number"},
        {"not a number", "1,nan,0,1,1\n", "map.txt:1: x1 is not finite"},
        {"infinity", "1,0,-Infinity,1,1\n", "map.txt:1: y1 is not finite"},
        {"beyond a float", "1,0,0,1e39,1\n", "map.txt:1: x2 is out of range"},
        {"beyond a double", "1,0,0,1,1e400\n", "map.txt:1: y2 is out of range"},
        {"beyond a double with a tiny mantissa", "1,0,0,1,0.000001e315\n", "map.txt:1: y2 is out of range"},
        {"thousands of digits beyond a double", "1,1" + zeros(5000) + ",0,1,1\n", "map.txt:1: x1 is out of range"},
        {"line count includes blank lines", "1,0,0,1,1\n\n\r\n2,0,0,x,1\n", "map.txt:4: x2 is not a number"},
        {"neither a record nor a header", "hello world\n",
         "map.txt:1: expected a line record i,x1,y1,x2,y2 or a header row naming x1, y1, x2 and y2"},
        {"header without y2", "x1,y1,x2,length\n", "map.txt:1: the header has no y2 column"},
        {"header naming a column twice", "x1,y1,x2,y2,X1\n", "map.txt:1: the header names x1 twice"},
        {"row shorter than the header", "ref,x1,y1,x2,y2\n1,0,0,1,1\n2,0,0,1\n",
         "map.txt:3: expected 5 fields as in the header, found 4"},
        {"bad number in a header row", "x1,y1,x2,y2\n0,0,1,--1\n", "map.txt:2: y2 is not a number"},
        {"unterminated quote", "x1,y1,x2,y2\n\"0,0,1,1\n", "map.txt:2: a quoted field has no closing quote"},
        {"text after a quote", "x1,y1,x2,y2\n\"0\"1,0,1,1\n", "map.txt:2: text follows a closing quote"},
        {"lines ended by CR only", "1,0,0,1,1\r2,0,0,1,1\r", "map.txt:1: lines end in CR only"},
        {"a header ended by CR only", "x1,y1,x2,y2\r0,0,1,1\r\n", "map.txt:1: lines end in CR only"},
        {"UTF-16 with its byte order mark",
         std::string("\xFF\xFE"
                     "1\0,\0"
                     "0\0",
                     8),
         "map.txt:1: the file is UTF-16; save it as UTF-8"},
        {"UTF-16 big-endian",
         std::string("\xFE\xFF\0"
                     "1\0,",
                     6),
         "map.txt:1: the file is UTF-16; save it as UTF-8"},
        {"UTF-16 without a mark",
         std::string("1\0,\0"
                     "0\0",
                     6),
         "map.txt:1: the file is UTF-16; save it as UTF-8"},
    };
    for (const auto &c : cases) {
        const LineReadResult result = parseLines(c.text, Name);
        // Expectations rather than assertions, so one wrong message does not hide the rows after
        // it.
        EXPECT_EQ(result.error(), c.error) << c.name;
        EXPECT_FALSE(result.ok()) << c.name;
    }
}

// Hostile sizes: each must end with a result, quickly, in memory of the input's order.
TEST(LineReader, HostileSizes)
{
    const std::string millionEmptyLines(1000000, '\n');
    LineReadResult result = parseLines(millionEmptyLines, Name);
    ASSERT_EQ(result.error(), "");
    EXPECT_TRUE(result.value().empty());
    // Storage must follow the rows found, not the newlines: reserving one row per newline would
    // give a capacity of 1000000 here.
    EXPECT_LT(result.value().capacity(), 200000u);

    // 32 MiB of digits with no comma or newline. The field count is checked before the record
    // number, so the error speaks of 1 field and not of a wrong number.
    const std::string enormousLine(32 << 20, '7');
    result = parseLines(enormousLine, Name);
    EXPECT_EQ(result.error(), "map.txt:1: expected 5 fields (i,x1,y1,x2,y2), found 1");

    // One million commas separate 1000001 fields, and the message must give that exact count
    // although five was already exceeded.
    const std::string manyCommas = "1" + std::string(1000000, ',') + "\n";
    result = parseLines(manyCommas, Name);
    EXPECT_EQ(result.error(), "map.txt:1: expected 5 fields (i,x1,y1,x2,y2), found 1000001");

    // The last row holds its own number as x2, so comparing it shows that numbering held up to
    // 200000.
    std::string manyLines;
    for (int i = 1; i <= 200000; ++i)
        manyLines += std::to_string(i) + ",0,0," + std::to_string(i) + ",1\r\n";
    result = parseLines(manyLines, Name);
    ASSERT_EQ(result.error(), "");
    ASSERT_EQ(result.value().size(), 200000u);
    EXPECT_EQ(result.value().back(), (PreciseLine{0, 0, 200000, 1}));
}

TEST(LineReader, ReadsFilesAndNamesTheUnreadable)
{
    const fs::path folder = fs::path(testing::TempDir()) / ("vesk-reader-" + std::to_string(::getpid()));
    fs::create_directories(folder / "Straße é 中");
    // Spaces, non-ASCII letters and a leading dash must pass through to the file system and come
    // back unchanged in the error text.
    const fs::path file = folder / "Straße é 中" / "-my lines.txt";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read. Binary mode keeps the CR LF bytes as written.
    std::ofstream(file, std::ios::binary) << "1,0,1000,2000,1000\r\n2,1000,0,x,2000\r\n";

    LineReadResult result = readLinesFile(file.string());
    EXPECT_EQ(result.error(), file.string() + ":2: x2 is not a number");

    std::ofstream(file, std::ios::binary) << "1,0,1000,2000,1000\r\n";
    result = readLinesFile(file.string());
    ASSERT_EQ(result.error(), "");
    EXPECT_EQ(result.value(), (std::vector<PreciseLine>{{0, 1000, 2000, 1000}}));

    // Faults in opening concern no line, so these messages have the path but no line number.
    const std::string missing = (folder / "missing.txt").string();
    EXPECT_EQ(readLinesFile(missing).error(), missing + ": No such file or directory");
    EXPECT_EQ(readLinesFile(folder.string()).error(), folder.string() + ": Is a directory");
    // This device never reaches an end, so it has to be refused by its kind before any reading;
    // systems without it skip the check.
    if (fs::exists("/dev/zero")) {
        EXPECT_EQ(readLinesFile("/dev/zero").error(), "/dev/zero: not a regular file (a device)");
    }
    fs::remove_all(folder);
}

// A fault in the first line is reported as soon as that line is read, not once the
// whole file is in: fed through a named pipe whose writer stays open, the reader
// answers while the writer still waits (for ten seconds, then it gives up).
TEST(LineReader, FaultsAreReportedWithoutReadingOn)
{
    const fs::path folder = fs::path(testing::TempDir()) / ("vesk-reader-pipe-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path pipe = folder / "lines";
    // Asserted before the thread starts, since leaving the test with an unjoined std::thread would
    // terminate the program.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    std::atomic<bool> answered{false};
    std::thread writer([&] {
        // Opening for writing blocks until the reader opens the other end, so it does not matter
        // which thread gets there first.
        const int fd = ::open(pipe.c_str(), O_WRONLY);
        const std::string start = "1,0,0,one,1\n2,0,0,1,1\n";
        [[maybe_unused]] const ssize_t sent = ::write(fd, start.data(), start.size());
        // Holding the descriptor open withholds end of file. A reader that waited for it would
        // return only after 1000 waits of 10 ms, about ten seconds, and miss the five-second limit
        // below.
        for (int wait = 0; wait < 1000 && !answered; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::close(fd);
    });
    const auto began = std::chrono::steady_clock::now();
    const LineReadResult result = readLinesFile(pipe.string());
    // Must come before the join, or the writer would sleep out its full wait.
    answered = true;
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    writer.join();
    EXPECT_EQ(result.error(), pipe.string() + ":1: x2 is not a number");
    EXPECT_LT(seconds, 5.0);
    fs::remove_all(folder);
}

// The program opens only regular files: a named pipe with no writer is refused at
// once instead of holding the window for good.
TEST(LineReader, RegularFilesOnlyRefusesPipesWithoutWaiting)
{
    const fs::path folder = fs::path(testing::TempDir()) / ("vesk-reader-fifo-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path pipe = folder / "lines.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path file = folder / "map.txt";
    std::ofstream(file, std::ios::binary) << "1,0,1000,2000,1000\r\n";

    // No thread opens this pipe for writing, so a reader that did a blocking open would hang the
    // test instead of failing it.
    EXPECT_EQ(readLinesFile(pipe.string(), LineSources::RegularFilesOnly).error(),
              pipe.string() + ": not a regular file (a named pipe)");
    // The same mode must still accept an ordinary file, which shows that the refusal depends on
    // the kind of file.
    const LineReadResult regular = readLinesFile(file.string(), LineSources::RegularFilesOnly);
    ASSERT_TRUE(regular.ok()) << regular.error();
    EXPECT_EQ(*regular, (std::vector<PreciseLine>{{0, 1000, 2000, 1000}}));
    if (fs::exists("/dev/zero")) {
        EXPECT_EQ(readLinesFile("/dev/zero", LineSources::RegularFilesOnly).error(),
                  "/dev/zero: not a regular file (a device)");
    }
    fs::remove_all(folder);
}

// Text cut into blocks anywhere reads as the whole text does.
TEST(LineReader, FilesReadInBlocksReadAsTheWholeText)
{
    std::string text = "\xEF\xBB\xBF";
    // Row i is {0.25, i, 1000, -i}, so a lost, repeated or damaged row shows up. Rows grow from 17
    // to 29 bytes with the digits of i, which moves the block cuts to different places within a
    // row.
    for (int i = 1; i <= 30000; ++i)
        text += std::to_string(i) + ",0.25," + std::to_string(i) + ",1e3,-" + std::to_string(i) + "\r\n";
    const fs::path file = fs::path(testing::TempDir()) / ("vesk-reader-blocks-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(file, std::ios::binary) << text;
    const LineReadResult whole = parseLines(text, file.string());
    const LineReadResult read = readLinesFile(file.string());
    ASSERT_EQ(whole.error(), "");
    ASSERT_EQ(read.error(), "");
    EXPECT_EQ(read.value(), whole.value());
    // Guards against both readings agreeing on the same shortened list.
    ASSERT_EQ(read.value().size(), 30000u);

    // The first line's CR ends one block and its LF begins the next: a CR LF line end.
    const std::string straddling = "1,0,0,1,1" + std::string(65535 - 9, ' ') + "\r\n2,0,0,1,1\r\n";
    // Nine characters and 65526 spaces put the CR at byte 65536, the last of a 64 KiB block. The
    // case depends on that block size: with another one it would still pass but no longer test the
    // split. Taking the CR alone would give the "lines end in CR only" error.
    std::ofstream(file, std::ios::binary) << straddling;
    const LineReadResult split = readLinesFile(file.string());
    // Removed before the assertions, so a failure leaves no file behind.
    fs::remove(file);
    ASSERT_EQ(split.error(), "");
    EXPECT_EQ(split.value(), (std::vector<PreciseLine>{{0, 0, 1, 1}, {0, 0, 1, 1}}));
}

TEST(LineReader, DrawingCoordinatesAreTheNearestFloats)
{
    // 16777217 is 2^24 + 1, which no float can hold; it lies halfway between two floats and rounds
    // to the even one, 16777216.
    const std::vector<PreciseLine> read = {{835.696268, 0.1, -1e30, 16777217}};
    const std::vector<AxialLine> lines = toAxialLines(read);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (AxialLine{835.696268f, 0.1f, -1e30f, 16777216.0f}));
}

} // namespace
} // namespace vesk
