#include "batch_tool.h"

#include "analysis/accessibility_analysis.h"
#include "cli_options.h"
#include "export/file_writer.h"
#include "export/line_reader.h"
#include "export/records.h"
#include "geometry/junction_finder.h"
#include "layer_io.h"
#include "progress_line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

namespace vesk {
namespace {

constexpr int ExitDone = 0;
constexpr int ExitRefused = 1;
constexpr int ExitBadInput = 2;
constexpr int ExitNotWritten = 3;

// The program's own warning texts.
constexpr const char *OnlyOneLine = "Only one axial line - enter more";
constexpr const char *OnlyOneJunction =
    "Only one junction/node - enter more axial lines if you need this function";
constexpr const char *Disconnected =
    "I think you have an axial line disconnected from the rest of the system, I will proceed anyway";

// Incidence files are written a few thousand lines at a time, so their size (lines x
// junctions records) never has to fit in memory.
constexpr std::size_t IncidencePieceBytes = 4 << 20;

LineReadResult readStandardInput(std::FILE *in)
{
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, in);
        text.append(buffer, got);
        if (got < sizeof buffer)
            break;
    }
    if (std::ferror(in)) {
        LineReadResult failed;
        failed.error = std::string("-: ") + std::strerror(errno);
        return failed;
    }
    return parseLines(text, "-");
}

// Standard output or a file replaced only when complete.
class Output
{
public:
    Output(const std::optional<std::string> &path, std::FILE *out)
        : m_out(out), m_path(path && *path != "-" ? *path : std::string())
    {
    }

    bool open()
    {
        if (!m_path.empty())
            m_error = m_file.open(m_path);
        return m_error.empty();
    }
    bool write(std::string_view content)
    {
        if (!m_error.empty())
            return false;
        if (!m_path.empty()) {
            m_error = m_file.append(content);
        } else if (!content.empty() && std::fwrite(content.data(), 1, content.size(), m_out) != content.size()) {
            m_error = std::strerror(errno);
        }
        return m_error.empty();
    }
    bool finish()
    {
        if (!m_error.empty())
            return false;
        if (!m_path.empty())
            m_error = m_file.commit();
        else if (std::fflush(m_out) != 0 || std::ferror(m_out))
            m_error = std::strerror(errno);
        return m_error.empty();
    }
    std::string failure() const
    {
        return "vesk-cli: cannot write " + (m_path.empty() ? std::string("to standard output") : m_path)
               + ": " + m_error;
    }

private:
    std::FILE *m_out;
    std::string m_path;
    ReplacingFile m_file;
    std::string m_error;
};

int writeWhole(Output &output, std::string_view content, std::FILE *err)
{
    if (output.open() && output.write(content) && output.finish())
        return ExitDone;
    std::fprintf(err, "%s\n", output.failure().c_str());
    return ExitNotWritten;
}

int writeIncidence(Output &output, int lineCount, std::span<const Junction> junctions, std::FILE *err)
{
    if (!output.open()) {
        std::fprintf(err, "%s\n", output.failure().c_str());
        return ExitNotWritten;
    }
    // About 12 bytes a record: enough lines per piece to fill it.
    const std::size_t perLine = std::max<std::size_t>(junctions.size() * 12, 1);
    const int linesPerPiece = static_cast<int>(std::max<std::size_t>(IncidencePieceBytes / perLine, 1));
    std::string piece;
    for (int first = 1; first <= lineCount; first += linesPerPiece) {
        piece.clear();
        appendIncidenceRecords(piece, lineCount, junctions, first, first + linesPerPiece - 1);
        if (!output.write(piece))
            break;
    }
    if (output.finish())
        return ExitDone;
    std::fprintf(err, "%s\n", output.failure().c_str());
    return ExitNotWritten;
}

} // namespace

int runBatchTool(std::span<const std::string_view> arguments, std::FILE *in, std::FILE *out,
                 std::FILE *err)
{
    const CliParseResult parsed = parseCliArguments(arguments);
    if (parsed.options.help) {
        const std::string_view help = cliHelpText();
        std::fwrite(help.data(), 1, help.size(), out);
        return std::fflush(out) == 0 ? ExitDone : ExitNotWritten;
    }
    if (!parsed.error.empty()) {
        std::fprintf(err, "vesk-cli: %s\nTry 'vesk-cli --help' for more information.\n", parsed.error.c_str());
        return ExitBadInput;
    }
    const CliOptions &options = parsed.options;
    const OutputChoice layerOutput = chooseLayerOutput(options);
    if (!layerOutput.error.empty()) {
        std::fprintf(err, "vesk-cli: %s\n", layerOutput.error.c_str());
        return ExitBadInput;
    }

    LayerLines source;
    const bool fromLayer = readsMapAsLayer(options);
    LineReadResult read = fromLayer              ? readMapLayer(options, source, err)
                          : options.input == "-" ? readStandardInput(in)
                                                 : readLinesFile(options.input);
    if (!read.error.empty()) {
        std::fprintf(err, "%s\n", read.error.c_str());
        return ExitBadInput;
    }
    const std::vector<AxialLine> lines = toAxialLines(read.lines);
    const int lineCount = static_cast<int>(lines.size());
    const std::vector<Junction> junctions = options.precise ? findJunctionsPrecise(read.lines)
                                                            : findJunctions(lines);
    if (!layerOutput.format)
        read.lines = {};
    const LayerLines *attributes = fromLayer ? &source : nullptr;

    Output output(options.output, out);
    switch (options.command) {
    case CliCommand::Junctions:
        if (layerOutput.format)
            return writeLayerOutput(options, *layerOutput.format,
                                    junctionLayer(junctions, read.lines, attributes, {}), err);
        return writeWhole(output, junctionRecords(junctions), err);
    case CliCommand::Incidence:
        return writeIncidence(output, lineCount, junctions, err);
    case CliCommand::Axial:
    case CliCommand::Nodes:
        break;
    }

    const bool axial = options.command == CliCommand::Axial;
    if (axial ? lineCount == 1 : junctions.size() == 1) {
        std::fprintf(err, "%s\n", axial ? OnlyOneLine : OnlyOneJunction);
        return ExitRefused;
    }

    std::unique_ptr<ProgressLine> progress;
    DepthProgress report;
    if (!options.quiet) {
        progress = std::make_unique<ProgressLine>(err, ::isatty(::fileno(err)) == 1,
                                                  axial ? "axial depths" : "junction depths",
                                                  axial ? "lines" : "junctions");
        report = [&progress](std::size_t done, std::size_t total) { progress->update(done, total); };
    }
    const AnalysisResult result = axial ? analyseAxialLines(lineCount, junctions, report)
                                        : analyseJunctions(lineCount, junctions, report);
    if (progress)
        progress->finish();

    if (axial && !options.quiet && !result.unconnected.empty()) {
        std::string notes;
        for (int line : result.unconnected)
            notes += "line " + std::to_string(line) + ": " + Disconnected + '\n';
        std::fwrite(notes.data(), 1, notes.size(), err);
    }
    if (layerOutput.format) {
        std::vector<ResultColumn> scores{scoreColumn(result.values)};
        return writeLayerOutput(options, *layerOutput.format,
                                axial ? lineLayer(read.lines, attributes, std::move(scores))
                                      : junctionLayer(junctions, read.lines, attributes, std::move(scores)),
                                err);
    }
    return writeWhole(output, scoreRecords(result.values), err);
}

} // namespace vesk
