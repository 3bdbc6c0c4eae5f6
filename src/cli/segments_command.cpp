/*
 * Turns a map's lines into segments, runs the angular analysis on them and writes one record per
 * segment. The options are read into one request first, then the lines are checked, the segment
 * map is built and the weights are collected, and only then does the search start. Segments find
 * their way back to the input through the map's source line numbers, which give each one its
 * weight, its line reference and its attribute row. The result goes out as a layer or as text
 * records, and a refusal on the way ends the run with a message and an exit status.
 */
#include "segments_command.h"

#include "analysis/segment_measures.h"
#include "export/measure_records.h"
#include "export/number_format.h"
#include "geometry/segment_map.h"
#include "io/crs_units.h"
#include "measures_command.h"
#include "progress_line.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

namespace vesk {
namespace {

constexpr int ExitDone = 0;
constexpr int ExitBadInput = 2;

// Reads a finite number that takes up the whole text, or gives nothing.
std::optional<double> number(const std::string &text)
{
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // An empty text would pass the end test, since strtod stops where it began, so it is tested by
    // itself. "12m" stops short of the end, and "1e999" overflows to infinity. Turning NaN away
    // here matters to the callers: their range tests are comparisons, which NaN would slip
    // through.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// stubShare is a fraction of a line's length, from 0 to under 1, and snap is a distance in map
// units; both stay 0 when their option is absent.
struct SegmentRequest {
    SegmentMeasureOptions measures;
    double stubShare = 0;
    double snap = 0;
};

// The options of the command, or a message for each that does not read.
std::optional<SegmentRequest> readRequest(const CliOptions &options, std::FILE *err)
{
    SegmentRequest request;
    // Prints the message and gives the empty result to return, so reading ends at the first fault.
    const auto refuse = [err](const std::string &message) {
        std::fprintf(err, "vesk-cli: %s\n", message.c_str());
        return std::nullopt;
    };
    // Options that belong to the other kind of map are refused before any value is read. Of the
    // two builders of segments, one takes a stub share and the other a snap distance, so a
    // misplaced option would otherwise be dropped silently.
    if (options.roadCentreLines && options.stubs)
        return refuse("--stubs is for axial maps; road-centre lines (--road-centre-lines) have no stubs");
    if (options.roadCentreLines && options.unlinks)
        return refuse("--unlinks takes out crossings of axial lines; road-centre lines meet only where they share an "
                      "end, so split the line there instead");
    if (options.snap && !options.roadCentreLines)
        return refuse("--snap joins the ends of road-centre lines: give --road-centre-lines as well");
    if (options.stubs) {
        const std::optional<double> pct = number(*options.stubs);
        if (!pct || *pct < 0 || *pct >= 100)
            return refuse("--stubs takes a percentage of a line's length from 0 to under 100, not '" + *options.stubs
                          + "'");
        // "25" becomes 0.25.
        request.stubShare = *pct / 100.0;
    }
    if (options.snap) {
        const std::optional<double> d = number(*options.snap);
        if (!d || *d < 0)
            return refuse("--snap takes a distance of zero or more in the map's units, not '" + *options.snap + "'");
        request.snap = *d;
    }
    if (options.tulip) {
        const std::optional<double> bins = number(*options.tulip);
        // The range is tested before the cast to int, which is undefined for a double too large
        // for it. "64.0" and "1e2" pass as whole numbers; "64.5" does not.
        if (!bins || *bins != std::floor(*bins) || *bins < 4 || *bins > 1024)
            return refuse("--tulip takes a whole number of angle classes from 4 to 1024, not '" + *options.tulip + "'");
        request.measures.tulipBins = static_cast<int>(*bins);
    }
    if (options.radiusType) {
        const std::string &t = *options.radiusType;
        if (t == "metric")
            request.measures.radiusKind = SegmentRadiusKind::Metric;
        else if (t == "steps")
            request.measures.radiusKind = SegmentRadiusKind::Steps;
        else if (t == "angular")
            request.measures.radiusKind = SegmentRadiusKind::Angular;
        else
            return refuse("--radius-type is metric, steps or angular, not '" + t + "'");
    }
    if (options.radii) {
        // Without --radius the default list stands, which is the whole map alone.
        const std::optional<std::vector<double>> radii = parseSegmentRadii(*options.radii);
        if (!radii)
            return refuse("the radius list '" + *options.radii
                          + "' does not read: give n and numbers of zero or more (at most 30), separated by "
                            "commas (e.g. n,400,1200)");
        request.measures.radii = *radii;
    }
    request.measures.choice = options.choice;
    return request;
}

// Whether some radius has a limit: true for "n,400", false for "n". The exact comparison is sound
// because the whole-map mark is negative, while typed radii are zero or more.
bool boundedRadius(const SegmentMeasureOptions &m)
{
    for (const double r : m.radii)
        if (r != SegmentRadiusN)
            return true;
    return false;
}

// Lines that cannot be segments: of no length, or (as road-centre lines) the same
// street twice.
std::string faultOfLines(std::span<const PreciseLine> lines, bool roadCentreLines)
{
    // The ends of each line seen so far, with the index of the first line that had them.
    std::map<std::array<double, 4>, std::size_t> seen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const PreciseLine &l = lines[i];
        if (l.x1 == l.x2 && l.y1 == l.y2)
            return "line " + std::to_string(i + 1) + " has no length (both ends at " + formatShortest(l.x1) + ","
                   + formatShortest(l.y1) + "): remove it or mend it";
        if (!roadCentreLines)
            continue;
        // The lesser end, by x and then y, goes first, so a line and its reverse share a key:
        // (5,0)-(1,2) and (1,2)-(5,0) both give 1,2,5,0. Coordinates are compared exactly, as read
        // and before any snapping.
        std::array<double, 4> key{l.x1, l.y1, l.x2, l.y2};
        if (std::make_pair(l.x2, l.y2) < std::make_pair(l.x1, l.y1))
            key = {l.x2, l.y2, l.x1, l.y1};
        // emplace keeps the earlier entry, so a repeat is reported with the line it copies.
        // Indices count from 0, messages from 1.
        const auto [at, fresh] = seen.emplace(key, i);
        if (!fresh)
            return "lines " + std::to_string(at->second + 1) + " and " + std::to_string(i + 1)
                   + " are the same segment: remove one (vesk-cli check lists copies)";
    }
    return {};
}

} // namespace

int runSegmentsCommand(const CliOptions &options, std::span<const PreciseLine> lines,
                       std::span<const Junction> junctions, const LayerLines *source, const OutputChoice &output,
                       std::FILE *out, std::FILE *err)
{
    std::optional<SegmentRequest> request = readRequest(options, err);
    if (!request)
        return ExitBadInput;
    SegmentMeasureOptions &measures = request->measures;
    const std::string &input = options.input;

    // Must precede the building of the map, so that neither builder is handed a line without
    // length.
    if (const std::string fault = faultOfLines(lines, options.roadCentreLines); !fault.empty()) {
        std::fprintf(err, "%s: %s\n", input.c_str(), fault.c_str());
        return ExitBadInput;
    }
    // Metric is the default kind, so "--radius 400" alone is enough to be refused here. A list of
    // just n passes, as do a text map and a layer without a CRS, whose units are taken as they
    // are.
    if (source && !source->crsWkt.empty() && !metresPerUnit(source->crsWkt)
        && (measures.radiusKind == SegmentRadiusKind::Metric && boundedRadius(measures))) {
        std::fprintf(err,
                     "%s: the map is in a geographic CRS (degrees), so a metric radius would be measured in degrees: "
                     "reproject it (e.g. ogr2ogr -t_srs EPSG:<UTM zone>) or use --radius-type steps or angular\n",
                     input.c_str());
        return ExitBadInput;
    }

    const SegmentMap map = options.roadCentreLines ? segmentsOfRoadCentreLines(lines, request->snap)
                                                   : segmentsOfAxialMap(lines, junctions, request->stubShare);

    // Weights are added in the order of the map's segments, one for each.
    if (options.weight) {
        measures.weightName = *options.weight;
        // Tested before the attributes, so this name means the computed length even if the layer
        // has a column called the same. It also lets a text map, which has no attributes, be
        // weighted.
        if (sameColumnName(*options.weight, "Segment Length")) {
            measures.weightName = "Segment Length";
            for (const PreciseLine &s : map.segments)
                measures.weights.push_back(static_cast<float>(std::hypot(s.x2 - s.x1, s.y2 - s.y1)));
        } else {
            const AttributeColumn *column = source ? source->attributes.find(*options.weight) : nullptr;
            if (!column) {
                std::fprintf(err, "%s: no attribute '%s' to weight by (the map's attributes, or Segment Length)\n",
                             input.c_str(), options.weight->c_str());
                return ExitBadInput;
            }
            if (column->kind == AttributeKind::Text) {
                std::fprintf(err, "%s: the attribute '%s' holds text, not numbers, so it cannot weight the map\n",
                             input.c_str(), column->name.c_str());
                return ExitBadInput;
            }
            measures.weightName = column->name;
            // From segment to line, from line to row, from row to value. Every segment of a line
            // gets the line's full weight, not a share: a line of weight 100 cut in three gives
            // 100 three times.
            for (const int line : map.sourceLine) {
                const AttributeValue &v = column->values[source->rowOfLine[static_cast<std::size_t>(line)]];
                // A value that is neither a whole number nor a double weighs 0 and does not stop
                // the run.
                measures.weights.push_back(std::holds_alternative<long long>(v)
                                               ? static_cast<double>(std::get<long long>(v))
                                           : std::holds_alternative<double>(v) ? std::get<double>(v)
                                                                               : 0.0);
                if (!std::isfinite(measures.weights.back())) {
                    std::fprintf(err, "%s: the attribute '%s' holds a value that is not a finite number (line %d)\n",
                                 input.c_str(), column->name.c_str(), line + 1);
                    return ExitBadInput;
                }
            }
        }
    }

    // Only a note: the run goes on and writes its output.
    if (!options.quiet && map.size() == 0 && !lines.empty())
        std::fprintf(err, "%s: no line meets another, so the map has no segments\n", input.c_str());

    // With --quiet the report stays an empty function. Otherwise it refers to the progress
    // pointer, which therefore has to outlive the search.
    std::unique_ptr<ProgressLine> progress;
    DepthProgress report;
    if (!options.quiet) {
        progress = std::make_unique<ProgressLine>(err, ::isatty(::fileno(err)) == 1, "segment measures", "segments");
        report = [&progress](std::size_t done, std::size_t total) { progress->update(done, total); };
    }
    MeasureTable table = segmentMeasures(map, measures, report);
    // Ends the progress line before a later message can land on it.
    if (progress)
        progress->finish();

    // Each segment names the line it came from, as the map's outputs number it.
    addSourceLineColumn(table, map, options.roadCentreLines ? "Line Ref" : "Axial Line Ref");

    // A format marked as a line table is used only when the map itself came from a layer; for a
    // text map the run falls through to the text records below.
    if (output.format && (!output.format->lineTable || source)) {
        LayerLines segmentSource;
        const LayerLines *attributes = nullptr;
        if (source) {
            segmentSource.attributes = source->attributes;
            segmentSource.featureIds = source->featureIds;
            segmentSource.fromTable = source->fromTable;
            segmentSource.crsWkt = source->crsWkt;
            segmentSource.layerName = source->layerName;
            for (const int line : map.sourceLine)
                segmentSource.rowOfLine.push_back(source->rowOfLine[static_cast<std::size_t>(line)]);
            attributes = &segmentSource;
        }
        // The original source goes along as well, since the output layer's name is worked out from
        // it.
        return writeLayerOutput(options, *output.format, lineLayer(map.segments, attributes, measureColumns(table)),
                                source, err);
    }
    // An empty reason means the text was written.
    if (const std::string reason = writeResultText(options.output, measureRecords(map.segments, table), out);
        !reason.empty()) {
        const bool toFile = options.output && *options.output != "-";
        std::fprintf(err, "vesk-cli: cannot write %s: %s\n", toFile ? options.output->c_str() : "to standard output",
                     reason.c_str());
        return 3;
    }
    return ExitDone;
}

} // namespace vesk
