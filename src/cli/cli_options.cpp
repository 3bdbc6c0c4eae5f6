#include "cli_options.h"

#include <vector>

namespace vesk {
namespace {

std::optional<CliCommand> commandNamed(std::string_view name)
{
    if (name == "junctions")
        return CliCommand::Junctions;
    if (name == "incidence")
        return CliCommand::Incidence;
    if (name == "axial")
        return CliCommand::Axial;
    if (name == "nodes")
        return CliCommand::Nodes;
    return std::nullopt;
}

} // namespace

CliParseResult parseCliArguments(std::span<const std::string_view> arguments)
{
    CliParseResult result;
    CliOptions &options = result.options;
    std::vector<std::string_view> words;
    bool optionsEnded = false;
    auto failOnce = [&](std::string message) {
        if (result.error.empty())
            result.error = std::move(message);
    };
    auto setOutput = [&](std::string_view name, std::string_view option) {
        if (options.output)
            failOnce("the output file is given twice");
        else if (name.empty())
            failOnce("option " + std::string(option) + " needs a file name");
        else
            options.output = std::string(name);
    };

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view a = arguments[i];
        if (optionsEnded || a == "-" || !a.starts_with('-')) {
            words.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "-h" || a == "--help") {
            options.help = true;
        } else if (a == "--double") {
            options.precise = true;
        } else if (a == "-q" || a == "--quiet") {
            options.quiet = true;
        } else if (a == "--layer" || a == "--format" || a.starts_with("--layer=") || a.starts_with("--format=")) {
            const bool layer = a.starts_with("--layer");
            const std::string_view option = layer ? "--layer" : "--format";
            std::string_view value;
            if (a.size() > option.size())
                value = a.substr(option.size() + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            if (value.empty())
                failOnce("option " + std::string(option) + " needs a name");
            else
                (layer ? options.layer : options.format) = std::string(value);
        } else if (a == "-o" || a == "--output") {
            if (i + 1 < arguments.size())
                setOutput(arguments[++i], a);
            else
                failOnce("option " + std::string(a) + " needs a file name");
        } else if (a.starts_with("--output=")) {
            setOutput(a.substr(9), "--output");
        } else if (a.starts_with("-o")) {
            setOutput(a.substr(2), "-o");
        } else {
            failOnce("unknown option '" + std::string(a) + "'");
        }
    }
    if (options.help) {
        result.error.clear();
        return result;
    }

    if (words.empty()) {
        failOnce("no command given (junctions, incidence, axial or nodes)");
    } else if (const auto command = commandNamed(words[0])) {
        options.command = *command;
        if (words.size() < 2)
            failOnce("no LINES file given");
        else if (words.size() > 2)
            failOnce("unexpected argument '" + std::string(words[2]) + "'");
        else
            options.input = std::string(words[1]);
    } else {
        failOnce("unknown command '" + std::string(words[0])
                 + "' (expected junctions, incidence, axial or nodes)");
    }
    return result;
}

std::string_view cliHelpText()
{
    return R"(Usage: vesk-cli COMMAND LINES [-o OUT] [--double] [--quiet]
                [--layer NAME] [--format DRIVER]

Runs VESK's analyses on a saved axial map, without windows, and writes the same
records as the program's own File, Save commands.

Commands:
  junctions   the junction records "k,first line,second line,x,y" (as Junction-Nodes)
  incidence   the line-junction triples "i,k,0|1", every pair, line by line
              (as Data-Matrix); note its size: lines x junctions records
  axial       the axial accessibility scores "i,value" of every line
              (as AccessibilityScores of the axial result window)
  nodes       the junction accessibility scores "k,value" of every junction
              (as AccessibilityScores of the junction result window)

LINES, the axial map, in either form (CR LF or LF line ends, blank lines ignored):
  - the program's AxialLines export: one record "i,x1,y1,x2,y2" per line,
    numbered 1, 2, 3, ... in order, no header;
  - the CSV form other space syntax tools exchange: a header row naming the
    columns x1, y1, x2 and y2 (any order, any case; other columns such as Ref
    are ignored), then one row per line, numbered in file order.
  - a GIS or CAD layer, read through GDAL by its extension: GeoPackage (.gpkg),
    Shapefile (.shp), GeoJSON (.geojson, .json), DXF (.dxf: LINE and polyline
    entities), MapInfo (.mif, .tab), and others GDAL reads (.fgb, .gml, .kml,
    .sqlite). Every segment of a polyline becomes one line; curves are made of
    straight segments, Z is dropped; points, polygons and empty geometries are
    refused as "FILE: layer L, feature F: reason";
  - the CSV of lines other space syntax tools exchange, read with its other
    columns (Ref, measures) as attributes: .csv comma-separated, .tsv (or a .txt
    whose first line holds a tab) tab-separated.
  A lone "-" reads the map from standard input. Coordinates must be finite
  numbers within the range of a 32-bit float; 1e30 is accepted.

Options:
  -o OUT, --output OUT
              write to the file OUT instead of standard output. The word after
              -o is always the file name, so "-o -scores.txt" writes a file named
              "-scores.txt"; a lone "-" means standard output. OUT is replaced only
              by a complete new file: after any failure it is left as it was.
  --layer NAME
              the layer of a file with several; without it, the first layer of
              lines. In a DXF drawing, NAME may also be one of its own layers.
  --format DRIVER
              write OUT as a layer with this GDAL driver (e.g. GPKG, "ESRI
              Shapefile", GeoJSON, DXF, "MapInfo File", CSV) whatever its name.
              Without it, OUT's extension chooses: .gpkg, .shp, .geojson, .json,
              .dxf, .mif, .tab, .fgb, .gml, .kml, .sqlite and .csv write a layer;
              any other name the text records. A layer carries the map's CRS and
              its source attributes, then VESK's columns: "Access" for axial (one
              feature per line); junctions and nodes write points with "FirstLine",
              "SecondLine" (and "Access" for nodes). The .csv layer is the exchange
              form: Ref, x1, y1, x2, y2, then the columns. A DXF takes no columns.
              All of its files (a Shapefile's .shp, .dbf ...) are replaced or none.
  --double    find junctions with the segment test in double precision on the
              coordinates exactly as read. Without it, the coordinates are rounded
              to 32-bit floats as the program's drawing holds them and every step of
              the test is rounded to a float, exactly as the program does; this
              reproduces the program on maps drawn in it, but on maps with real
              coordinates it decides at random whether a line that ends exactly on
              another meets it. Use --double for maps made in other tools.
  --quiet, -q no progress line and no notes on standard error.
  --help, -h  this text.
  --          every later word is a file name, even one that begins with "-".

Standard error:
  - a progress line (percentage and items done) while a long analysis runs,
    updated in place on a terminal, one line per tenth otherwise;
  - for axial, one note per line that crosses no other line, with the program's
    warning "I think you have an axial line disconnected from the rest of the
    system, I will proceed anyway"; the line gets the value 0 and the run goes on.

Exit status:
  0  done; an empty map gives empty output
  1  the program would refuse the analysis: one line for axial ("Only one axial
     line - enter more"), one junction for nodes; nothing is written
  2  wrong arguments, or LINES cannot be read or holds a fault, reported as
     "FILE:LINE: what is wrong"; nothing is written
  3  the output could not be written (or memory ran out); OUT is left as it was
)";
}

} // namespace vesk
