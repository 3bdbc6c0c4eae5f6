/*
 * Runs one command of the command-line tool from parsed arguments to exit code. Options and the
 * output choice are checked first, then the map is read, junctions are found and unlinks taken
 * out, and the command works on that shared list. Check, segments and measures leave through their
 * own functions; junctions and incidence are written directly; axial and nodes go on through the
 * depth analysis, which leaves its scores in the project state. Results go to the chosen output,
 * while progress, notes and errors go to the error stream, so piped results stay free of messages.
 */
#include "batch_tool.h"

#include "analysis/analysis_pipeline.h"
#include "cli_options.h"
#include "export/file_writer.h"
#include "export/number_format.h"
#include "export/records.h"
#include "geometry/junction_finder.h"
#include "geometry/map_check.h"
#include "geometry/unlinks.h"
#include "io/line_reader.h"
#include "io/unlinks_file.h"
#include "layer_io.h"
#include "measures_command.h"
#include "progress_line.h"
#include "segments_command.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

namespace vesk {
namespace {

// Scripts can tell the failures apart: 1 when the analysis declines to run, 2 for arguments or
// input that cannot be used, 3 when the result could not be written.
constexpr int ExitDone = 0;
constexpr int ExitRefused = 1;
constexpr int ExitBadInput = 2;
constexpr int ExitNotWritten = 3;

// Standard output or a file replaced only when complete.
class Output
{
public:
    // No path and "-" both leave m_path empty, which the other methods take to mean standard
    // output.
    Output(const std::optional<std::string> &path, std::FILE *out)
        : m_out(out)
        , m_path(path && *path != "-" ? *path : std::string())
    {
    }

    // Must come before write when there is a path; for standard output there is nothing to open.
    bool open()
    {
        if (!m_path.empty())
            m_error = m_file.open(m_path).error();
        return m_error.empty();
    }
    // The first error sticks: later calls write nothing and return false, so a caller may chain
    // calls and look at the result once.
    bool write(std::string_view content)
    {
        if (!m_error.empty())
            return false;
        if (!m_path.empty()) {
            m_error = m_file.append(content).error();
        } else if (!content.empty() && std::fwrite(content.data(), 1, content.size(), m_out) != content.size()) {
            m_error = std::strerror(errno);
        }
        return m_error.empty();
    }
    // Nothing counts as written until this returns true. A file takes its place only at the
    // commit, and standard output is buffered, so a full disk may show up only at the flush.
    bool finish()
    {
        if (!m_error.empty())
            return false;
        if (!m_path.empty())
            m_error = m_file.commit().error();
        else if (std::fflush(m_out) != 0 || std::ferror(m_out))
            m_error = std::strerror(errno);
        return m_error.empty();
    }
    // Meaningful only after open, write or finish has returned false; before that the reason at
    // the end is empty.
    std::string failure() const
    {
        return "vesk-cli: cannot write " + (m_path.empty() ? std::string("to standard output") : m_path) + ": "
               + m_error;
    }

private:
    std::FILE *m_out;
    std::string m_path;
    ReplacingFile m_file;
    std::string m_error;
};

// Takes an output not yet opened, carries it through open, write and finish, and turns the result
// into an exit code. The && chain stops at the first step that fails, so the message names that
// error.
int writeWhole(Output &output, std::string_view content, std::FILE *err)
{
    if (output.open() && output.write(content) && output.finish())
        return ExitDone;
    std::fprintf(err, "%s\n", output.failure().c_str());
    return ExitNotWritten;
}

// Records reach the output piece by piece through the callback instead of as one string, so the
// output has to be open before the first piece. A failed write comes back to the record writer as
// false.
int writeIncidence(Output &output, int lineCount, std::span<const Junction> junctions, std::FILE *err)
{
    if (!output.open()) {
        std::fprintf(err, "%s\n", output.failure().c_str());
        return ExitNotWritten;
    }
    if (writeIncidenceRecords(lineCount, junctions, [&output](std::string_view piece) { return output.write(piece); })
        && output.finish())
        return ExitDone;
    std::fprintf(err, "%s\n", output.failure().c_str());
    return ExitNotWritten;
}

// The problems of the map as CSV, one row each.
int runCheckCommand(const CliOptions &options, std::span<const PreciseLine> lines, std::span<const Junction> junctions,
                    std::FILE *out, std::FILE *err)
{
    MapCheckLimits limits = limitsForLines(lines);
    if (options.near) {
        char *end = nullptr;
        const double near = std::strtod(options.near->c_str(), &end);
        // The whole text must be a number: "5m" fails because strtod stops at the m, and an empty
        // text because it does not move at all. Writing !(near >= 0) instead of near < 0 also
        // turns away NaN.
        if (end == options.near->c_str() || *end != '\0' || !(near >= 0) || !std::isfinite(near)) {
            std::fprintf(err, "vesk-cli: --near takes a distance of zero or more, not '%s'\n", options.near->c_str());
            return ExitBadInput;
        }
        // The one distance given replaces both limits that were worked out from the lines.
        limits.nearMiss = limits.shortLength = near;
    }
    const std::vector<MapProblem> problems = checkMap(lines, junctions, limits);
    std::string text = "Problem,Lines,x,y,Description\r\n";
    for (const MapProblem &p : problems) {
        std::string numbers;
        for (const int line : p.lines)
            numbers += (numbers.empty() ? "" : " ") + std::to_string(line);
        text += std::string(problemKindName(p.kind)) + ',' + numbers + ',' + formatShortest(p.x) + ','
                + formatShortest(p.y) + ",\"" + p.text + "\"\r\n";
    }
    if (!options.quiet)
        std::fprintf(err, "%zu problem%s found\n", problems.size(), problems.size() == 1 ? "" : "s");
    Output output(options.output, out);
    return writeWhole(output, text, err);
}

} // namespace

int runBatchTool(std::span<const std::string_view> arguments, std::FILE *in, std::FILE *out, std::FILE *err)
{
    const CliParseResult parsed = parseCliArguments(arguments);
    if (!parsed) {
        std::fprintf(err, "vesk-cli: %s\nTry 'vesk-cli --help' for more information.\n", parsed.error().c_str());
        return ExitBadInput;
    }
    const CliOptions &options = *parsed;
    if (options.help) {
        const std::string_view help = cliHelpText();
        std::fwrite(help.data(), 1, help.size(), out);
        return std::fflush(out) == 0 ? ExitDone : ExitNotWritten;
    }
    // Settled before the map is read, so a wrong output choice is reported without waiting for an
    // analysis.
    const OutputChoice layerOutput = chooseLayerOutput(options);
    if (!layerOutput.error.empty()) {
        std::fprintf(err, "vesk-cli: %s\n", layerOutput.error.c_str());
        return ExitBadInput;
    }

    // Filled only when the map is read as a layer. The attributes pointer below refers to it, so
    // it has to live until the function returns.
    LayerLines source;
    const bool fromLayer = readsMapAsLayer(options);
    if (options.toCrs && !fromLayer) {
        std::fprintf(err, "vesk-cli: --to-crs is for GIS layers, which know their CRS\n");
        return ExitBadInput;
    }
    // Standard input is read through its descriptor, past the buffer of the stream, so nothing may
    // have been read from in before this.
    LineReadResult read = fromLayer              ? readMapLayer(options, source, err)
                          : options.input == "-" ? readLinesFrom(::fileno(in), "-")
                                                 : readLinesFile(options.input);
    if (!read) {
        std::fprintf(err, "%s\n", read.error().c_str());
        return ExitBadInput;
    }
    ProjectState state;
    state.Lines = toAxialLines(*read);
    std::unique_ptr<ProgressLine> finding;
    JunctionProgress findingReport;
    if (!options.quiet) {
        finding = std::make_unique<ProgressLine>(err, ::isatty(::fileno(err)) == 1, "junctions", "lines");
        findingReport = [&finding](std::size_t done, std::size_t total) { finding->update(done, total); };
    }
    // Segments are cut where lines cross as read: their map is new, with no drawing to
    // match. So is a GIS or CAD layer's, unless the program's own float test is asked for.
    const bool segments = options.command == CliCommand::Segments;
    const bool precise = segments || options.precise || (fromLayer && !options.floatTest);
    // With road centre lines the segments command gets no junctions from here, as the search is
    // skipped.
    if (!(segments && options.roadCentreLines))
        state.Junctions =
            precise ? findJunctionsPrecise(*read, findingReport) : findJunctions(state.Lines, findingReport);
    if (!options.quiet && fromLayer && !segments)
        std::fprintf(err, "vesk-cli: %s: %s\n", options.input.c_str(),
                     precise ? "junctions found in double precision on the coordinates as read"
                             : "junctions found with the program's 32-bit float test (--float)");
    if (finding)
        finding->finish();
    if (options.unlinks) {
        const UnlinksReadResult unlinks = readUnlinksFile(*options.unlinks);
        if (!unlinks) {
            std::fprintf(err, "%s\n", unlinks.error().c_str());
            return ExitBadInput;
        }
        std::vector<int> unmatched;
        // Done before any command branches off, so all of them work without the unlinked
        // crossings. The unmatched entries count from 0 and are printed from 1: entry 0 is
        // reported as unlink 1.
        state.Junctions = withoutUnlinked(std::move(state.Junctions), *unlinks, unlinkReach(*read), &unmatched);
        if (!options.quiet) {
            for (const int u : unmatched)
                std::fprintf(err, "%s: unlink %d: no crossing near %s,%s\n", options.unlinks->c_str(), u + 1,
                             formatShortest((*unlinks)[static_cast<std::size_t>(u)].x).c_str(),
                             formatShortest((*unlinks)[static_cast<std::size_t>(u)].y).c_str());
        }
    }
    if (options.command == CliCommand::Check)
        return runCheckCommand(options, *read, state.Junctions, out, err);
    const LayerLines *attributes = fromLayer ? &source : nullptr;
    if (segments)
        return runSegmentsCommand(options, *read, state.Junctions, attributes, layerOutput, out, err);
    if (options.command == CliCommand::Measures) {
        // A table CSV is the measures' own form for a text map; any other layer, and
        // the exchange CSV of a map read as a layer, carries the source's columns
        // (its Ref among them) with the measures.
        MeasureLayerWriter toLayer;
        // Left empty, toLayer means no layer is to be written: so for a text map with a line table
        // format, while the same format on a map read as a layer sets it. The lambda holds
        // references to locals, so it must not be kept after this function returns.
        if (layerOutput.format && (!layerOutput.format->lineTable || fromLayer)) {
            toLayer = [&](const MeasureTable &table) {
                std::vector<ResultColumn> columns = measureColumns(table);
                return writeLayerOutput(options, *layerOutput.format,
                                        options.nodes
                                            ? junctionLayer(state.Junctions, *read, attributes, std::move(columns))
                                            : lineLayer(*read, attributes, std::move(columns)),
                                        attributes, err);
            };
        }
        return runMeasuresCommand(options, *read, state.Junctions, out, err, toLayer);
    }
    state.JunctionsFound = 1;
    // From here on only the layer branches use the lines as read, so without a layer format their
    // memory is released before the analysis. New code below must not touch *read outside those
    // branches.
    if (!layerOutput.format)
        read.value() = {};

    // Only set up here; the file is opened when a result is ready, so a refused analysis leaves an
    // existing file alone.
    Output output(options.output, out);
    switch (options.command) {
    case CliCommand::Junctions:
        if (layerOutput.format)
            return writeLayerOutput(options, *layerOutput.format, junctionLayer(state.Junctions, *read, attributes, {}),
                                    attributes, err);
        return writeWhole(output, junctionRecords(state.Junctions), err);
    case CliCommand::Incidence:
        return writeIncidence(output, state.LineCount(), state.Junctions, err);
    // Axial and nodes go on to the depth analysis below; the other three have returned above.
    // Naming them instead of using a default lets the compiler warn when a new command is not
    // handled.
    case CliCommand::Axial:
    case CliCommand::Nodes:
    case CliCommand::Measures:
    case CliCommand::Check:
    case CliCommand::Segments:
        break;
    }

    const bool axial = options.command == CliCommand::Axial;
    const AnalysisKind kind = axial ? AnalysisKind::Axial : AnalysisKind::Junctions;

    std::unique_ptr<ProgressLine> progress;
    DepthProgress report;
    if (!options.quiet) {
        progress =
            std::make_unique<ProgressLine>(err, ::isatty(::fileno(err)) == 1,
                                           axial ? "axial depths" : "junction depths", axial ? "lines" : "junctions");
        report = [&progress](std::size_t done, std::size_t total) { progress->update(done, total); };
    }
    const AnalysisRun run = runAnalysis(state, kind, report);
    if (progress)
        progress->finish();
    if (run.outcome == AnalysisRun::Outcome::Refused) {
        // The refusal is printed by its length, as a text given by pointer and size need not end
        // in a null character.
        std::fprintf(err, "%.*s\n", static_cast<int>(run.refusal.size()), run.refusal.data());
        return ExitRefused;
    }

    if (!options.quiet && !run.unconnected.empty()) {
        std::string notes;
        for (int line : run.unconnected) {
            notes += "line " + std::to_string(line);
            // A layer's user finds the line by its feature.
            const std::size_t at = static_cast<std::size_t>(line - 1);
            if (fromLayer && !source.fromTable && at < source.rowOfLine.size()
                && source.rowOfLine[at] < source.featureIds.size())
                notes += " (feature " + std::to_string(source.featureIds[source.rowOfLine[at]]) + ")";
            notes += ": " + std::string(DisconnectedLine) + '\n';
        }
        std::fwrite(notes.data(), 1, notes.size(), err);
    }
    // Reads what runAnalysis left in the state, so it must follow a run that was not refused and
    // use the same kind.
    const std::vector<float> scores = storedScores(state, kind);
    if (layerOutput.format) {
        std::vector<ResultColumn> columns{scoreColumn(scores)};
        return writeLayerOutput(options, *layerOutput.format,
                                axial ? lineLayer(*read, attributes, std::move(columns))
                                      : junctionLayer(state.Junctions, *read, attributes, std::move(columns)),
                                attributes, err);
    }
    return writeWhole(output, scoreRecords(scores), err);
}

} // namespace vesk
