/*
 * Connects the command line to the reading and writing of GIS, CAD and table layers: it decides
 * whether the map is a layer, reads it within the given limits, picks the output format and writes
 * the results. The LayerLines that readMapLayer fills ties the two ends together, since the name
 * of the output layer is derived from it. Faults come back as failures, error texts or an exit
 * status, except that a reading that outlasts its time ends the process from a second thread.
 */
#include "layer_io.h"

#include "export/number_format.h"
#include "io/map_projection.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

namespace vesk {
namespace {

bool endsWithTxt(const std::string &path)
{
    if (path.size() < 4)
        return false;
    std::string extension = path.substr(path.size() - 4);
    // The cast matters: std::tolower is undefined for negative values other than EOF, and a plain
    // char can be negative for the bytes of a UTF-8 name.
    for (char &c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".txt";
}

// Ends the program, exit 2, when a layer's reading outlasts its time: a file
// may keep GDAL busy for good (a loop in a broken drawing), and nothing has
// been written yet, so there is nothing to leave as it was.
class ReadingDeadline
{
public:
    ReadingDeadline(double seconds, std::string message, std::FILE *err)
        : m_thread([this, seconds, message = std::move(message), err] {
            std::unique_lock lock(m_mutex);
            // m_done is tested before the wait and at each wake-up, so a reading that ends before
            // this thread begins to wait is not missed. The lock is held again once the wait
            // returns, so after a timeout the destructor cannot get past its own lock while the
            // process ends.
            if (m_ended.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_done; }))
                return;
            std::fprintf(err, "%s\n", message.c_str());
            std::fflush(err);
            // Runs no destructors and need not flush open streams, hence the fflush above; the
            // main thread may still be deep inside the reader.
            std::_Exit(2);
        })
    {
    }
    ReadingDeadline(const ReadingDeadline &) = delete;
    ReadingDeadline &operator=(const ReadingDeadline &) = delete;
    ~ReadingDeadline()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    // Declared last, so that the mutex, the condition and the flag exist before the thread that
    // uses them starts.
    std::thread m_thread;
};

// A whole number of at least 1 from an option's text.
std::optional<double> positiveNumber(const std::string &text)
{
    double value = 0;
    const char *first = text.data(), *last = first + text.size();
    const auto [end, failed] = std::from_chars(first, last, value);
    // The whole text must be used up, so "5x" fails, and the negated comparison also turns away
    // NaN. A fraction passes: "2.5" gives 2.5, which suits --read-seconds, while readMapLayer adds
    // its own test for --max-lines.
    if (failed != std::errc() || end != last || !(value >= 1) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

bool readsMapAsLayer(const CliOptions &options)
{
    if (options.input == "-")
        return false;
    if (!options.layer.empty() || readsAsLayer(options.input))
        return true;
    return endsWithTxt(options.input) && isTabSeparatedLineTable(options.input);
}

// Fills layer only after reading and projection have succeeded, then moves its lines into the
// result: the caller finds the rest, such as the layer name, in layer, with lines empty. The
// numeric options are checked before the file is read.
LineReadResult readMapLayer(const CliOptions &options, LayerLines &layer, std::FILE *err)
{
    // Road-centre lines keep every piece of a polyline: they meet at their shared ends.
    double curveStep = 0;
    if (options.curveStep) {
        const char *first = options.curveStep->data(), *last = first + options.curveStep->size();
        const auto [end, failed] = std::from_chars(first, last, curveStep);
        if (failed != std::errc() || end != last || !(curveStep > 0 && curveStep <= 90))
            return LineReadResult::failure("vesk-cli: --curve-step takes degrees, more than 0 and at most 90, not '"
                                           + *options.curveStep + "'");
    }
    LayerReadLimits limits;
    if (options.maxLines) {
        const std::optional<double> most = positiveNumber(*options.maxLines);
        // Up to 1e15 a double holds whole numbers exactly, so the cast below changes nothing:
        // "1e6" gives 1000000, while "2.5" is refused here.
        if (!most || *most != std::floor(*most) || *most > 1e15)
            return LineReadResult::failure("vesk-cli: --max-lines takes a whole number of at least 1, not '"
                                           + *options.maxLines + "'");
        limits.maxLines = static_cast<std::size_t>(*most);
    }
    limits.raise = " (--max-lines N raises the limit)";
    double seconds = 600;
    if (options.readSeconds) {
        const std::optional<double> given = positiveNumber(*options.readSeconds);
        if (!given || *given > 1e7)
            return LineReadResult::failure("vesk-cli: --read-seconds takes seconds, at least 1, not '"
                                           + *options.readSeconds + "'");
        seconds = *given;
    }
    // The deadline lives just as long as this lambda runs, so the projection and the notes that
    // follow are not timed.
    LayerReadResult read = [&] {
        const ReadingDeadline deadline(seconds,
                                       options.input + ": reading was stopped after " + formatShortest(seconds)
                                           + " s (--read-seconds S raises the limit)",
                                       err);
        return readLayerLines(options.input, options.layer,
                              options.roadCentreLines ? StraightRuns::Kept : StraightRuns::Joined, curveStep, limits);
    }();
    if (!read)
        return LineReadResult::failure(read.error());
    // Lengths and junctions in degrees would mean nothing: such a map is projected.
    const Result<std::string> projected = projectToMetres(*read, options.toCrs.value_or(""));
    if (!projected)
        return LineReadResult::failure(options.input + ": " + projected.error());
    if (!projected->empty())
        read->notes.push_back(options.input + ": " + *projected);
    if (!options.quiet) {
        for (const std::string &note : read->notes)
            std::fprintf(err, "vesk-cli: %s\n", note.c_str());
    }
    layer = std::move(*read);
    LineReadResult result(std::move(layer.lines));
    layer.lines.clear();
    return result;
}

// Has three outcomes: an error text, a format for a layer, or neither, which means text records.
// --format outranks the extension of the file name.
OutputChoice chooseLayerOutput(const CliOptions &options)
{
    OutputChoice choice;
    const bool toFile = options.output && *options.output != "-";
    if (!options.format.empty()) {
        if (!toFile) {
            choice.error = "--format needs an output file (-o OUT)";
            return choice;
        }
        choice.format = layerFormatForDriver(options.format);
        if (!choice.format) {
            choice.error = "GDAL has no vector driver named '" + options.format + "' that writes files";
            return choice;
        }
    } else if (toFile) {
        choice.format = layerFormatForName(*options.output);
    }
    if (choice.format && options.command == CliCommand::Incidence) {
        choice.error = "incidence writes text records only, not a " + choice.format->driver + " layer";
        choice.format.reset();
    }
    return choice;
}

ResultColumn scoreColumn(std::span<const float> values)
{
    ResultColumn column{"Access", {}, false};
    column.values.reserve(values.size());
    char text[MaxFormattedFloatLength];
    for (float value : values) {
        // The value is read back from its text, so that the layer holds the decimal number that
        // writeFloat prints; a direct cast of 0.1f would give 0.10000000149011612.
        double rounded = 0;
        std::from_chars(text, writeFloat(text, value), rounded);
        column.values.push_back(rounded);
    }
    return column;
}

Result<std::string> outputLayerName(const CliOptions &options, const LayerFormat &format, const LayerLines *source)
{
    std::error_code error;
    // Compares the files themselves, not the spelling of their paths. An output that does not
    // exist yet gives false.
    const bool ownFile = source != nullptr && options.output
                         && std::filesystem::equivalent(options.input, *options.output, error) && !error;
    if (options.outLayer) {
        if (ownFile && *options.outLayer == source->layerName)
            return Result<std::string>::failure("--out-layer " + *options.outLayer + " is the map's own layer in "
                                                + *options.output + "; give the results another name");
        return *options.outLayer;
    }
    if (source == nullptr || source->layerName.empty() || format.lineTable)
        return std::string();
    if (!ownFile)
        return source->layerName;
    const char *command = "results";
    switch (options.command) {
    case CliCommand::Junctions:
        command = "junctions";
        break;
    case CliCommand::Axial:
        command = "axial";
        break;
    case CliCommand::Nodes:
        command = "nodes";
        break;
    case CliCommand::Measures:
        command = options.nodes ? "junction_measures" : "measures";
        break;
    case CliCommand::Segments:
        command = "segments";
        break;
    case CliCommand::Incidence:
    case CliCommand::Check:
        break;
    }
    // Results that go into the map's own file get a suffix so that they do not take the name of
    // the map's layer: "roads" becomes "roads_axial" for axial.
    return source->layerName + "_" + command;
}

// Needs options.output to be set. The return value serves as exit status: 2 for a layer name that
// cannot be used, 3 for a failed write, 0 otherwise.
int writeLayerOutput(const CliOptions &options, const LayerFormat &format, LayerOutput layer, const LayerLines *source,
                     std::FILE *err)
{
    const Result<std::string> name = outputLayerName(options, format, source);
    if (!name) {
        std::fprintf(err, "vesk-cli: %s\n", name.error().c_str());
        return 2;
    }
    layer.layerName = *name;
    const LayerWriteResult written = writeLayer(*options.output, format, layer);
    if (!written) {
        std::fprintf(err, "vesk-cli: cannot write %s: %s\n", options.output->c_str(), written.error().c_str());
        return 3;
    }
    if (!options.quiet) {
        for (const std::string &note : *written)
            std::fprintf(err, "vesk-cli: %s\n", note.c_str());
    }
    return 0;
}

} // namespace vesk
