/*
 * Compares axialMeasures on a real map with the table depthmapX wrote for it. The lines are read,
 * their junctions found and the measures made twice, once per choice rule; rows are then matched
 * to lines by coordinates and to columns by header name. The first table must agree value by
 * value, the second only in the sums of its choice columns, which the row loop gathers on the way.
 * Without both files the test is skipped.
 */
#include "analysis/axial_measures.h"
#include "geometry/junction_finder.h"
#include "io/line_reader.h"

#include "peer_maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace vesk {
namespace {

using test::fields;
using test::peersFolder;

// depthmapX's measures of barnsbury-1100 (radius n and 3, choice): every column it
// wrote, on every line matched by its coordinates, within a relative 1e-6. Its
// choice is reproduced by the one-path rule; choice with ties shared gives each
// line other values but the same sums (each pair gives one unit to each line
// between its ends either way).
TEST(PeerMeasures, Barnsbury1100EqualsDepthmapX)
{
    const std::filesystem::path folder = peersFolder();
    const std::filesystem::path linesFile = folder / "barnsbury-1100.txt";
    const std::filesystem::path expectedFile = folder / "barnsbury-1100.measures.csv";
    if (!std::filesystem::exists(linesFile) || !std::filesystem::exists(expectedFile))
        GTEST_SKIP() << "no " << expectedFile.string() << " here (set VESK_PEERS_DIR to the folder of the real maps)";

    const LineReadResult read = readLinesFile(linesFile.string());
    ASSERT_TRUE(read.ok()) << read.error();
    const std::vector<Junction> junctions = findJunctionsPrecise(*read);
    MeasureOptions options;
    options.radii = {3};
    options.choice = ChoiceRule::OneRandomPath;
    const MeasureTable table = axialMeasures(*read, junctions, options);
    options.choice = ChoiceRule::SharedTies;
    const MeasureTable shared = axialMeasures(*read, junctions, options);

    // The key is four exact doubles, so a row finds its line only if its text reads back to the
    // same numbers with the ends in the same order.
    std::map<std::array<double, 4>, std::size_t> lineAt;
    for (std::size_t i = 0; i < read->size(); ++i) {
        const PreciseLine &l = (*read)[i];
        lineAt[{l.x1, l.y1, l.x2, l.y2}] = i;
    }

    std::ifstream in(expectedFile);
    std::string row;
    ASSERT_TRUE(std::getline(in, row));
    const std::vector<std::string> names = fields(row);
    ASSERT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
              (std::vector<std::string>{"Ref", "x1", "y1", "x2", "y2"}));
    std::vector<const MeasureColumn *> columns;
    for (std::size_t c = 5; c < names.size(); ++c) {
        // A name that is not found stays as a null entry, which keeps columns[c] in step with
        // field c + 5 of every row; the row loop passes over it.
        columns.push_back(table.column(names[c]));
        EXPECT_NE(columns.back(), nullptr) << "no column " << names[c];
    }
    ASSERT_EQ(table.columns.size(), columns.size()) << "columns depthmapX does not write";

    std::map<std::string, double> expectedSums;
    std::size_t rows = 0, worst = 0;
    double worstDifference = 0;
    while (std::getline(in, row)) {
        if (!row.empty() && row.back() == '\r')
            row.pop_back();
        const std::vector<std::string> f = fields(row);
        ASSERT_EQ(f.size(), names.size()) << row;
        const auto line = lineAt.find({std::stod(f[1]), std::stod(f[2]), std::stod(f[3]), std::stod(f[4])});
        ASSERT_NE(line, lineAt.end()) << "no line at " << row.substr(0, 60);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (!columns[c])
                continue;
            const double want = std::stod(f[c + 5]);
            const double got = columns[c]->values[line->second];
            // Relative to the larger of the two magnitudes. The 1e-300 keeps two zeros from
            // dividing 0 by 0, and a 0 against a 1 gives the full difference of 1.
            const double difference = std::abs(got - want) / std::max({std::abs(got), std::abs(want), 1e-300});
            EXPECT_LT(difference, 1e-6) << names[c + 5] << " of Ref " << f[0] << ": " << got << " for " << want;
            if (difference > worstDifference) {
                worstDifference = difference;
                worst = c;
            }
            // Negative values are left out here and in the shared sums below, so a -1 does not
            // lower either total.
            if (want > 0)
                expectedSums[names[c + 5]] += want;
        }
        ++rows;
    }
    EXPECT_EQ(rows, read->size());
    RecordProperty("WorstRelativeDifference", std::to_string(worstDifference) + " in " + names[worst + 5]);

    for (const char *name : {"Choice", "Choice R3"}) {
        double sum = 0;
        for (const double v : shared.column(name)->values)
            sum += v > 0 ? v : 0;
        EXPECT_NEAR(sum, expectedSums[name], 1e-6 * expectedSums[name]) << name;
    }
}

} // namespace
} // namespace vesk
