/*
 * Runs one measures request from options to output. The options are checked first, so a refused
 * request costs no computation. The table is then computed over lines or junctions, with progress
 * and the two summary figures going to err unless quiet. The summary file is written before the
 * table, and the table goes either to the layer writer or out as text records. The text writer
 * here reports failure as a reason string, empty on success, which the callers turn into an exit
 * status.
 */
#include "measures_command.h"

#include "analysis/axial_measures.h"
#include "export/file_writer.h"
#include "export/measure_records.h"
#include "progress_line.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>

namespace vesk {

namespace {

constexpr int ExitDone = 0;
constexpr int ExitBadInput = 2;
constexpr int ExitNotWritten = 3;

// An absent value prints as a word rather than a number; 0.5 prints as 0.500000.
std::string figure(const std::optional<double> &value)
{
    if (!value)
        return "undefined";
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", *value);
    return text;
}

} // namespace

std::string writeResultText(const std::optional<std::string> &path, std::string_view content, std::FILE *out)
{
    if (path && *path != "-")
        return writeFileReplacing(*path, content).error();
    // The flush is part of the test because fwrite may only fill the stream's buffer, so a full
    // disk can first show there.
    if (std::fwrite(content.data(), 1, content.size(), out) != content.size() || std::fflush(out) != 0)
        return std::strerror(errno);
    return {};
}

int runMeasuresCommand(const CliOptions &options, std::span<const PreciseLine> lines,
                       std::span<const Junction> junctions, std::FILE *out, std::FILE *err,
                       const MeasureLayerWriter &toLayer)
{
    MeasureOptions measureOptions;
    // Plain --choice gives depthmapX's own values where it has them (lines); its pick
    // of one path per pair is not defined for junctions, which share ties.
    measureOptions.choice = !options.choice ? ChoiceRule::None
                            : options.choiceShared || (options.nodes && !options.choiceOnePath)
                                ? ChoiceRule::SharedTies
                                : ChoiceRule::OneRandomPath;
    // Refused before the computation, since the rule chosen above would otherwise fall to
    // OneRandomPath for junctions.
    if (options.choiceOnePath && options.nodes) {
        std::fprintf(err, "vesk-cli: --choice=one-path is for lines only; junctions share ties (--choice)\n");
        return ExitBadInput;
    }
    // Without a radius list, measureOptions keeps its default radii.
    if (options.radii && !parseRadii(*options.radii, measureOptions.radii)) {
        std::fprintf(err,
                     "vesk-cli: the radius list '%s' does not read: give n and whole numbers from 1, "
                     "separated by commas (e.g. n,3)\n",
                     options.radii->c_str());
        return ExitBadInput;
    }

    // With --quiet both stay empty: no line is made, and the measures get an empty callback.
    std::unique_ptr<ProgressLine> progress;
    DepthProgress report;
    if (!options.quiet) {
        progress = std::make_unique<ProgressLine>(err, ::isatty(::fileno(err)) == 1,
                                                  options.nodes ? "junction measures" : "axial measures",
                                                  options.nodes ? "junctions" : "lines");
        // Captures the pointer by reference, so progress must outlive every call of report.
        report = [&progress](std::size_t done, std::size_t total) { progress->update(done, total); };
    }
    const int lineCount = static_cast<int>(lines.size());
    const MeasureTable table = options.nodes ? junctionMeasures(lineCount, junctions, measureOptions, report)
                                             : axialMeasures(lines, junctions, measureOptions, report);
    // Ends the rewritten terminal line first, so that the figures below start on a line of their
    // own.
    if (progress)
        progress->finish();

    if (!options.quiet) {
        std::string figures = "Intelligibility: " + figure(table.summary.intelligibility) + '\n';
        // Synergy is printed only when the summary carries a radius for it; intelligibility is
        // printed either way.
        if (table.summary.synergyRadius > 0)
            figures += "Synergy (R" + std::to_string(table.summary.synergyRadius)
                       + "): " + figure(table.summary.synergy) + '\n';
        std::fwrite(figures.data(), 1, figures.size(), err);
    }

    // A failure here returns before the table is written, so no table is left without its
    // requested summary.
    if (options.summary) {
        if (const std::string reason = writeResultText(options.summary, measureSummaryRecords(table.summary), out);
            !reason.empty()) {
            std::fprintf(err, "vesk-cli: cannot write %s: %s\n", options.summary->c_str(), reason.c_str());
            return ExitNotWritten;
        }
    }
    // Replaces the text records altogether; the writer's own status becomes the command's.
    if (toLayer)
        return toLayer(table);
    const std::string records = options.nodes ? measureRecords(junctions, table) : measureRecords(lines, table);
    if (const std::string reason = writeResultText(options.output, records, out); !reason.empty()) {
        const bool toFile = options.output && *options.output != "-";
        std::fprintf(err, "vesk-cli: cannot write %s: %s\n", toFile ? options.output->c_str() : "to standard output",
                     reason.c_str());
        return ExitNotWritten;
    }
    return ExitDone;
}

} // namespace vesk
