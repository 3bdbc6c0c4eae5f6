#include "export/records.h"

#include "io/line_reader.h"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vesk {
namespace {

namespace fs = std::filesystem;

// One golden case: a folder holding the drawing (state.txt) and the four files the
// exports must write for it, byte for byte.
struct GoldenState {
    std::vector<AxialLine> lines;
    std::vector<Junction> junctions;
    std::vector<float> scores;
};

std::string readBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<float> numbersOf(std::istringstream &row)
{
    std::vector<float> numbers;
    std::string word;
    while (row >> word) {
        float value = 0;
        const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
        EXPECT_TRUE(result.ec == std::errc() && result.ptr == word.data() + word.size()) << word;
        numbers.push_back(value);
    }
    return numbers;
}

// state.txt: "line x1 y1 x2 y2", "junction first second x y", "score value", '#' comments.
GoldenState readState(const fs::path &path)
{
    GoldenState state;
    std::istringstream text(readBytes(path));
    std::string row;
    while (std::getline(text, row)) {
        std::istringstream words(row);
        std::string kind;
        if (!(words >> kind) || kind.starts_with("#"))
            continue;
        const std::vector<float> n = numbersOf(words);
        if (kind == "line" && n.size() == 4)
            state.lines.push_back({n[0], n[1], n[2], n[3]});
        else if (kind == "junction" && n.size() == 4)
            state.junctions.push_back({static_cast<int>(n[0]), static_cast<int>(n[1]), n[2], n[3]});
        else if (kind == "score" && n.size() == 1)
            state.scores.push_back(n[0]);
        else
            ADD_FAILURE() << path << ": cannot read \"" << row << '"';
    }
    return state;
}

std::vector<std::string> goldenCases()
{
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(VESK_EXPORT_GOLDEN_DIR)) {
        if (entry.is_directory())
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class GoldenRecords : public testing::TestWithParam<std::string>
{
};

TEST_P(GoldenRecords, EveryExportMatchesItsFile)
{
    const fs::path folder = fs::path(VESK_EXPORT_GOLDEN_DIR) / GetParam();
    const GoldenState state = readState(folder / "state.txt");
    const int lineCount = static_cast<int>(state.lines.size());

    EXPECT_EQ(axialLineRecords(state.lines), readBytes(folder / "axial-lines.txt"));
    EXPECT_EQ(junctionRecords(state.junctions), readBytes(folder / "junctions.txt"));
    EXPECT_EQ(incidenceRecords(lineCount, state.junctions), readBytes(folder / "incidence.txt"));
    EXPECT_EQ(scoreRecords(state.scores), readBytes(folder / "scores.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenRecords, testing::ValuesIn(goldenCases()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A saved map reopens as the same drawing, even with coordinates in metres of a
// national grid, where seven digits cannot tell neighbouring floats apart.
TEST(AxialLineRecords, ReadBackAsTheSameLines)
{
    const std::vector<AxialLine> lines = {
        {1234567.75f, 1000.0f, 1234567.75f, 3000.0f},
        {1234567.625f, 1000.0f, 1234567.625f, 3000.0f},
        {1234560.0f, 2000.0f, 1234567.7f, 2000.0f},
        {12345678.0f, -0.1f, 1234.5677f, 0.5f},
    };
    const std::string text = axialLineRecords(lines);
    EXPECT_EQ(text.substr(0, text.find('\r')), "1,1234567.8,1000,1234567.8,3000");
    const LineReadResult read = parseLines(text, "saved.txt");
    ASSERT_EQ(read.error(), "");
    EXPECT_EQ(toAxialLines(read.value()), lines);
}

TEST(IncidenceRecords, EmptyWithoutLinesOrJunctions)
{
    const std::vector<Junction> one = {{1, 2, 5, 5}};
    EXPECT_EQ(incidenceRecords(0, one), "");
    EXPECT_EQ(incidenceRecords(4, {}), "");
}

TEST(IncidenceRecords, PiecesOfBoundedSizeJoinToTheWholeFile)
{
    // 120 lines of 1000 junctions: about 1.5 MB, more than one piece.
    std::vector<Junction> junctions;
    for (int k = 0; k < 1000; ++k)
        junctions.push_back({1 + k % 120, 1 + (k * 7) % 120, 0, 0});
    const std::string whole = incidenceRecords(120, junctions);
    std::string joined;
    std::size_t pieces = 0;
    EXPECT_TRUE(writeIncidenceRecords(120, junctions, [&](std::string_view piece) {
        EXPECT_LE(piece.size(), IncidencePieceBytes + 32);
        EXPECT_TRUE(piece.ends_with("\r\n")) << "pieces end between records";
        joined += piece;
        ++pieces;
        return true;
    }));
    EXPECT_EQ(joined, whole);
    EXPECT_EQ(pieces, (whole.size() + IncidencePieceBytes - 1) / IncidencePieceBytes);

    // A sink that cannot write ends the writing at once.
    int offered = 0;
    EXPECT_FALSE(writeIncidenceRecords(120, junctions, [&](std::string_view) { return ++offered > 1; }));
    EXPECT_EQ(offered, 1);
    EXPECT_TRUE(writeIncidenceRecords(0, junctions, [](std::string_view) -> bool { throw "no piece expected"; }));
}

// Beyond 2^24 = 16777216 a float no longer holds every whole number: lines
// 16777217 and 16777218 must still be named exactly, in the junction file and in
// the incidence of the lines they name.
TEST(JunctionRecords, LineNumbersBeyondFloatPrecisionStayExact)
{
    const std::vector<Junction> junctions = {{16777216, 16777217, 1500, 1500}, {16777217, 16777218, 0.5f, 2}};
    EXPECT_EQ(junctionRecords(junctions), "1,16777216,16777217,1500,1500\r\n2,16777217,16777218,0.5,2\r\n");

    ProjectState state;
    state.Junctions = junctions;
    EXPECT_EQ(state.LineJunction(16777217, 2), 1);
    EXPECT_EQ(state.LineJunction(16777218, 2), 1);
    EXPECT_EQ(state.LineJunction(16777216, 2), 0);
    EXPECT_EQ(state.LineJunction(16777218, 1), 0);
}

} // namespace
} // namespace vesk
