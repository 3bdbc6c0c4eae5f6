#include "layer_io.h"

#include "export/number_format.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace vesk {
namespace {

bool endsWithTxt(const std::string &path)
{
    if (path.size() < 4)
        return false;
    std::string extension = path.substr(path.size() - 4);
    for (char &c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".txt";
}

// Where the two lines as read cross; the float point of the junction when they are
// parallel (overlapping lines meet along a stretch, and the finder's point stands).
MapPoint crossingPoint(const Junction &junction, std::span<const PreciseLine> lines)
{
    const MapPoint found{junction.x, junction.y};
    const int first = junction.firstLine;
    const int second = junction.secondLine;
    if (first < 1 || second < 1 || first > static_cast<int>(lines.size())
        || second > static_cast<int>(lines.size()))
        return found;
    const PreciseLine &a = lines[first - 1];
    const PreciseLine &b = lines[second - 1];
    const double ax = a.x2 - a.x1, ay = a.y2 - a.y1;
    const double bx = b.x2 - b.x1, by = b.y2 - b.y1;
    const double denominator = ax * by - ay * bx;
    if (denominator == 0 || !std::isfinite(denominator))
        return found;
    const double t = ((b.x1 - a.x1) * by - (b.y1 - a.y1) * bx) / denominator;
    const double clamped = t < 0 ? 0 : (t > 1 ? 1 : t);
    const MapPoint point{a.x1 + clamped * ax, a.y1 + clamped * ay};
    return std::isfinite(point.x) && std::isfinite(point.y) ? point : found;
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

LineReadResult readMapLayer(const CliOptions &options, LayerLines &layer, std::FILE *err)
{
    LayerReadResult read = readLayerLines(options.input, options.layer);
    if (!read.error.empty())
        return LineReadResult::failure(read.error);
    if (!options.quiet) {
        for (const std::string &note : read.layer.notes)
            std::fprintf(err, "vesk-cli: %s\n", note.c_str());
    }
    layer = std::move(read.layer);
    LineReadResult result(std::move(layer.lines));
    layer.lines.clear();
    return result;
}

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

LayerOutput lineLayer(std::span<const PreciseLine> lines, const LayerLines *source,
                      std::vector<ResultColumn> results)
{
    LayerOutput layer;
    layer.lines.assign(lines.begin(), lines.end());
    if (source != nullptr) {
        layer.source = &source->attributes;
        layer.sourceRow = source->rowOfLine;
        layer.crsWkt = source->crsWkt;
    }
    layer.results = std::move(results);
    return layer;
}

LayerOutput junctionLayer(std::span<const Junction> junctions, std::span<const PreciseLine> lines,
                          const LayerLines *source, std::vector<ResultColumn> results)
{
    LayerOutput layer;
    layer.pointLayer = true;
    ResultColumn first{"FirstLine", {}, true};
    ResultColumn second{"SecondLine", {}, true};
    for (const Junction &junction : junctions) {
        layer.points.push_back(crossingPoint(junction, lines));
        first.values.push_back(junction.firstLine);
        second.values.push_back(junction.secondLine);
    }
    if (source != nullptr)
        layer.crsWkt = source->crsWkt;
    layer.results.push_back(std::move(first));
    layer.results.push_back(std::move(second));
    for (ResultColumn &column : results)
        layer.results.push_back(std::move(column));
    return layer;
}

ResultColumn scoreColumn(std::span<const float> values)
{
    ResultColumn column{"Access", {}, false};
    column.values.reserve(values.size());
    char text[MaxFormattedFloatLength];
    for (float value : values) {
        double rounded = 0;
        std::from_chars(text, writeFloat(text, value), rounded);
        column.values.push_back(rounded);
    }
    return column;
}

int writeLayerOutput(const CliOptions &options, const LayerFormat &format, const LayerOutput &layer,
                     std::FILE *err)
{
    const LayerWriteResult written = writeLayer(*options.output, format, layer);
    if (!written.error.empty()) {
        std::fprintf(err, "vesk-cli: cannot write %s: %s\n", options.output->c_str(), written.error.c_str());
        return 3;
    }
    if (!options.quiet) {
        for (const std::string &note : written.notes)
            std::fprintf(err, "vesk-cli: %s\n", note.c_str());
    }
    return 0;
}

} // namespace vesk
