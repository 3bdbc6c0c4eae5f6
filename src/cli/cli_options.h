#pragma once

#include "state/result.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vesk {

// What the batch tool was asked to do, read from its arguments.
enum class CliCommand { Junctions, Incidence, Axial, Nodes, Measures, Check, Segments };

struct CliOptions {
    CliCommand command = CliCommand::Axial;
    std::string input; // LINES; "-" reads standard input
    std::optional<std::string> output; // -o OUT; absent or "-" writes standard output
    std::string layer; // --layer NAME: the layer of a GIS or CAD file to read
    std::string format; // --format DRIVER: the GDAL driver of the -o file
    bool precise = false; // --double
    bool floatTest = false; // --float: the program's 32-bit float junction test on a layer too
    std::optional<std::string> outLayer; // --out-layer NAME: the layer written into OUT
    std::optional<std::string> toCrs; // --to-crs EPSG:CODE: the CRS a layer is projected to
    std::optional<std::string> curveStep; // --curve-step DEG: the turn of an arc per straight piece
    std::optional<std::string> maxLines; // --max-lines N: the most lines a layer may give
    std::optional<std::string> readSeconds; // --read-seconds S: the longest a layer's reading may take
    bool quiet = false; // --quiet
    bool help = false; // --help: print cliHelpText() and stop
    // measures: --radius LIST (as given; checked by the command), --choice (or
    // --choice=one-path: choiceOnePath, --choice=shared: choiceShared), --nodes, --summary FILE
    std::optional<std::string> radii;
    bool choice = false;
    bool choiceOnePath = false;
    bool choiceShared = false;
    bool nodes = false;
    std::optional<std::string> summary;
    // --unlinks FILE: crossings that are not junctions, as x,y points
    std::optional<std::string> unlinks;
    // check: --near DIST, the near-miss distance (and shortest line) in map units
    std::optional<std::string> near;
    // segments: --stubs PCT, --road-centre-lines, --snap DIST, --tulip BINS,
    // --radius-type TYPE, --weight ATTRIBUTE (values as given; checked by the command)
    std::optional<std::string> stubs;
    bool roadCentreLines = false;
    std::optional<std::string> snap;
    std::optional<std::string> tulip;
    std::optional<std::string> radiusType;
    std::optional<std::string> weight;
};

// The options, or what is wrong with the arguments.
using CliParseResult = Result<CliOptions>;

// Reads the arguments after the program name. Options may stand anywhere; the word
// after -o is taken as the file name whatever it looks like ("-o -scores.txt");
// after "--" every word is a plain argument. --help wins over any mistake.
CliParseResult parseCliArguments(std::span<const std::string_view> arguments);

// The text of --help: every command, both input forms, the options, exit statuses.
std::string_view cliHelpText();

} // namespace vesk
