/*
 * Turns the words after the program name into one CliOptions value, or into the first complaint
 * about them, and holds the text that --help prints. parseCliArguments walks the words once from
 * left to right: options change the result as they are met, while other words are collected and
 * read afterwards as the command and the map file. Two small lookups serve it, one from a command
 * word to its enum value, one from an option name to the field for its value. A complaint does not
 * stop the walk, since a later --help cancels it. Values such as radii stay unchecked text here.
 */
#include "cli_options.h"

#include <utility>
#include <vector>

namespace vesk {
namespace {

// Compares the whole word, case included, so "Axial" or an abbreviation gives nothing and
// parseCliArguments reports an unknown command. A new command needs a line here and has to be
// added to the enum, to the two messages in parseCliArguments that list the commands, and to the
// help text.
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
    if (name == "measures")
        return CliCommand::Measures;
    if (name == "check")
        return CliCommand::Check;
    if (name == "segments")
        return CliCommand::Segments;
    return std::nullopt;
}

// The options that take a value, by name.
std::optional<std::string> *valueOption(CliOptions &options, std::string_view name)
{
    // Each row pairs an option's full name with a pointer to the CliOptions member that holds its
    // text, so one row serves both spellings, "--near 5" and "--near=5". The text is stored as
    // given. --layer, --format and -o refuse an empty value, so they have branches of their own in
    // parseCliArguments.
    const std::pair<std::string_view, std::optional<std::string> CliOptions::*> named[] = {
        {"--radius", &CliOptions::radii},       {"--summary", &CliOptions::summary},
        {"--unlinks", &CliOptions::unlinks},    {"--near", &CliOptions::near},
        {"--stubs", &CliOptions::stubs},        {"--snap", &CliOptions::snap},
        {"--tulip", &CliOptions::tulip},        {"--radius-type", &CliOptions::radiusType},
        {"--weight", &CliOptions::weight},      {"--out-layer", &CliOptions::outLayer},
        {"--to-crs", &CliOptions::toCrs},       {"--curve-step", &CliOptions::curveStep},
        {"--max-lines", &CliOptions::maxLines}, {"--read-seconds", &CliOptions::readSeconds},
    };
    // The whole name has to match, so --radius and --radius-type cannot be confused, whatever the
    // order of the rows. The address returned points into the caller's options object and is valid
    // as long as that object lives. Null means that the table has no such option; an empty
    // optional behind the pointer means that the option has not been given yet.
    for (const auto &[option, member] : named)
        if (option == name)
            return &(options.*member);
    return nullptr;
}

} // namespace

// The loop sorts the words into options and plain words, and the checks after it judge the whole.
// For example, "axial --quiet map.csv -o out.csv" sets quiet and the output file and leaves axial
// and map.csv, which become command and input. What is kept is copied into strings, so the result
// does not depend on the argument storage afterwards.
CliParseResult parseCliArguments(std::span<const std::string_view> arguments)
{
    CliOptions options;
    std::string error;
    std::vector<std::string_view> words;
    bool optionsEnded = false;
    // Keeps the first message and drops later ones, which may merely follow from it. In "axial
    // m.csv --near 2 --near 5" the second --near is refused without taking its value, so the 5
    // counts as a third plain word; the complaint about that word is dropped here. An empty error
    // means no fault so far, so a message must never be empty.
    auto failOnce = [&](std::string message) {
        if (error.empty())
            error = std::move(message);
    };
    // Shared by the spellings of -o, so that a second file is refused however the two are written,
    // as in "-o a.csv --output=b.csv". A lone "-" is stored as it stands, and code that reads the
    // field has to treat it as standard output, as chooseLayerOutput does.
    auto setOutput = [&](std::string_view name, std::string_view option) {
        if (options.output)
            failOnce("the output file is given twice");
        else if (name.empty())
            failOnce("option " + std::string(option) + " needs a file name");
        else
            options.output = std::string(name);
    };

    // The index also moves inside the body, whenever an option takes the next word as its value. A
    // word taken that way is not looked at as an option: in "--near --help" the text "--help"
    // becomes the distance, and no help is asked for.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view a = arguments[i];
        // The order of the tests matters. Plain words come first, so that nothing after "--" is
        // read as an option and a lone "-" can name standard input; an empty word has no dash and
        // is a plain word too. Exact names come before the table of value options, and the joined
        // "-oFILE" form comes last because it accepts whatever begins with -o.
        if (optionsEnded || a == "-" || !a.starts_with('-')) {
            words.push_back(a);
        } else if (a == "--") {
            // The marker itself is not kept, but a second "--" is, as a plain word, because the
            // first test then catches it. "axial -- -odd.csv" reads the map from "-odd.csv".
            optionsEnded = true;
        } else if (a == "-h" || a == "--help") {
            options.help = true;
        } else if (a == "--double") {
            options.precise = true;
        } else if (a == "--float") {
            options.floatTest = true;
        } else if (a == "-q" || a == "--quiet") {
            options.quiet = true;
        } else if (a == "--layer" || a == "--format" || a.starts_with("--layer=") || a.starts_with("--format=")) {
            // The condition lets through just four shapes, the bare name or the name with "=" for
            // each of the two options, so this prefix is enough to tell them apart. A word such as
            // "--layers" does not get here and ends as an unknown option.
            const bool layer = a.starts_with("--layer");
            const std::string_view option = layer ? "--layer" : "--format";
            std::string_view value;
            // A word longer than the bare name must be the "=" form, and one more character skips
            // the sign. "--layer=roads" has 13 characters against 7, so the value starts at
            // position 8 and is "roads". "--layer=" leaves an empty text, which is refused below
            // just like a missing next word.
            if (a.size() > option.size())
                value = a.substr(option.size() + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            if (value.empty())
                failOnce("option " + std::string(option) + " needs a name");
            else
                (layer ? options.layer : options.format) = std::string(value);
        } else if (a == "-o" || a == "--output") {
            // The next word is taken without a look at its first character, which is how a file
            // named "-scores.txt" can be given. The spelling used, -o or --output, goes along for
            // the message.
            if (i + 1 < arguments.size())
                setOutput(arguments[++i], a);
            else
                failOnce("option " + std::string(a) + " needs a file name");
        } else if (a.starts_with("--output=")) {
            setOutput(a.substr(9), "--output");
        } else if (a == "--choice") {
            options.choice = true;
        } else if (a == "--choice=shared") {
            // Both qualified forms also turn on choice, so code that reads the options can test
            // that one flag to learn whether the measure is wanted at all. Another word after the
            // sign, as in "--choice=all", matches neither form and is not in the table of value
            // options, so it ends as an unknown option.
            options.choice = options.choiceShared = true;
        } else if (a == "--choice=one-path") {
            options.choice = options.choiceOnePath = true;
        } else if (a == "--nodes") {
            options.nodes = true;
        } else if (a == "--road-centre-lines") {
            options.roadCentreLines = true;
        } else if (std::optional<std::string> *value = valueOption(options, a)) {
            // Two things are told apart here: the pointer is not null by now, and *value says
            // whether the option already holds a text. The next word is taken only if there is one
            // and the field is still empty; otherwise the message says which condition failed. The
            // branch after this one splits at the first "=", so "--weight=a=b" gives the attribute
            // "a=b".
            if (i + 1 < arguments.size() && !*value)
                *value = std::string(arguments[++i]);
            else
                failOnce(*value ? "option " + std::string(a) + " is given twice"
                                : "option " + std::string(a) + " needs a value");
        } else if (const std::size_t equals = a.find('=');
                   equals != std::string_view::npos && valueOption(options, a.substr(0, equals))) {
            *valueOption(options, a.substr(0, equals)) = std::string(a.substr(equals + 1));
        } else if (a.starts_with("-o")) {
            // Only the joined form arrives here, as the bare -o was handled above: "-oout.csv"
            // gives "out.csv". Long options cannot match, because their second character is a
            // dash.
            setOutput(a.substr(2), "-o");
        } else {
            failOnce("unknown option '" + std::string(a) + "'");
        }
    }
    // Stands before all the checks, so that --help works without a command or a map. The result is
    // then a success even after a fault, with command at its default and input still empty, so the
    // caller has to look at help before it uses the other fields.
    if (options.help)
        return options;

    if (words.empty()) {
        failOnce("no command given (junctions, incidence, axial, nodes, measures, check or segments)");
    } else if (const auto command = commandNamed(words[0])) {
        options.command = *command;
        // Exactly two plain words are wanted, wherever the options stood between them. With more,
        // the third is named as the first without a place: "axial a.csv b.csv c.csv" complains
        // about b.csv.
        if (words.size() < 2)
            failOnce("no LINES file given");
        else if (words.size() > 2)
            failOnce("unexpected argument '" + std::string(words[2]) + "'");
        else
            options.input = std::string(words[1]);
    } else {
        failOnce("unknown command '" + std::string(words[0])
                 + "' (expected junctions, incidence, axial, nodes, measures, check or segments)");
    }
    // Neither flag overrides the other, so their order on the command line does not decide
    // anything; the pair is refused.
    if (options.precise && options.floatTest)
        failOnce("--double and --float ask for two different junction tests");
    if (!error.empty())
        return CliParseResult::failure(std::move(error));
    // Reached only with a known command and one input word. The text values are still as typed,
    // and the code that uses one has to check it, as readMapLayer does for --max-lines.
    return options;
}

std::string_view cliHelpText()
{
    // In a raw literal quotes and line breaks stand for themselves, but a closing bracket directly
    // followed by a double quote would end the text early. It begins right after the opening
    // bracket so that no blank line is printed first. Limits and defaults are typed in by hand: a
    // change to the 600 seconds or the 90 degrees in readMapLayer, or to an option's name in the
    // parser, has to be repeated here.
    return R"(Usage: vesk-cli COMMAND LINES [-o OUT] [--double | --float] [--quiet]
                [--layer NAME] [--format DRIVER] [--out-layer NAME]
                [--to-crs EPSG:CODE] [--unlinks FILE]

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
  measures    the field's measures of every line (with --nodes, of every junction)
              as CSV with a header: "Ref,x1,y1,x2,y2" ("Ref,x,y"), then one column
              per measure, named as depthmapX names them (see Measures below)
  segments    the map as a segment map and its angular segment measures, as CSV
              "Ref,x1,y1,x2,y2,Axial Line Ref", then one column per measure named
              as depthmapX names them (see Segments below), or as a layer by -o
  check       what usually spoils an axial map, one row per problem, as CSV:
              "Problem,Lines,x,y,Description". Problems: island (a part not
              connected to the largest part), near miss (an end within --near of
              a line it does not meet), duplicate (a copy of another line),
              overlap (collinear lines sharing a stretch), short line (shorter
              than --near), small angle (lines crossing at under 5 degrees)

LINES, the axial map, in either form (CR LF or LF line ends, blank lines ignored):
  - the program's AxialLines export: one record "i,x1,y1,x2,y2" per line,
    numbered 1, 2, 3, ... in order, no header;
  - the CSV form other space syntax tools exchange: a header row naming the
    columns x1, y1, x2 and y2 (any order, any case; other columns such as Ref
    are ignored), then one row per line, numbered in file order.
  - a GIS or CAD layer, read through GDAL by its extension: GeoPackage (.gpkg),
    Shapefile (.shp), GeoJSON (.geojson, .json), DXF (.dxf: LINE and polyline
    entities), MapInfo (.mif, .tab), OpenStreetMap (.osm, .pbf: its "lines"
    layer, or --layer), and others GDAL reads (.fgb, .gml, .kml, .sqlite).
    Every segment of a polyline becomes one line; curves are made of
    straight segments, Z is dropped; points, polygons and empty geometries are
    refused as "FILE: layer L, feature F: reason";
  - the CSV of lines other space syntax tools exchange, read with its other
    columns (Ref, measures) as attributes: .csv comma-separated, .tsv (or a .txt
    whose first line holds a tab) tab-separated.
  A lone "-" reads the map from standard input. Coordinates must be finite
  numbers within the range of a 32-bit float; 1e30 is accepted, and numbers
  too small for a float (1e-320, 1e-400) are read as 0. The text must be
  ASCII or UTF-8 with LF or CR LF line ends (UTF-16 and CR-only line ends are
  named as such). Reading stops at the first fault.

Options:
  -o OUT, --output OUT
              write to the file OUT instead of standard output. The word after
              -o is always the file name, so "-o -scores.txt" writes a file named
              "-scores.txt"; a lone "-" means standard output. OUT is replaced only
              by a complete new file: after any failure it is left as it was. A
              read-only OUT is refused; a replaced OUT keeps its permissions; a
              symbolic link is followed, also to a file not yet made. The output
              is written to ".OUT.vesk-partial-PID-N.tmp" beside OUT first.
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
              "SecondLine" (and "Access" for nodes). From a layer, "SourceFID"
              (junctions: "FirstFID", "SecondFID") names each item's source feature,
              and a GeoPackage keeps the features' ids where each gave one line.
              An undefined measure is empty (NULL); MapInfo, which has no empty
              value, writes -1. The .csv layer is the exchange form: Ref, x1, y1,
              x2, y2, then the columns, -1 where undefined. A DXF takes no columns.
              All of its files (a Shapefile's .shp, .dbf ...) are replaced or none.
              An existing GeoPackage or SpatiaLite file keeps its other layers: only
              the layer of the same name is replaced.
  --out-layer NAME
              the name of the layer written into OUT. Without it: the map's own
              layer's name (with "_axial", "_measures" ... added when OUT is the
              map's own file), or OUT's name for a map of text records.
  --curve-step DEG
              an arc of a layer becomes straight lines that each turn at most DEG
              degrees (more than 0, at most 90; default 4): a larger DEG gives
              fewer, longer lines.
  --max-lines N
              the most lines a layer may give (default 20000000, about a gigabyte
              as read); a DXF whose block references would draw more entities is
              refused before any is drawn.
  --read-seconds S
              the longest the reading of a layer may take (default 600); a file
              that takes longer is refused, exit 2.
  --to-crs EPSG:CODE
              project a layer's lines to this projected CRS before anything is
              measured. A layer in degrees (a geographic CRS) is projected without
              it, to the UTM zone of its middle, with a note.
  --double    find junctions with the segment test in double precision on the
              coordinates exactly as read. Without it, the coordinates are rounded
              to 32-bit floats as the program's drawing holds them and every step of
              the test is rounded to a float, exactly as the program does; this
              reproduces the program on maps drawn in it, but on maps with real
              coordinates it decides at random whether a line that ends exactly on
              another meets it. Use --double for maps made in other tools. A GIS or
              CAD layer is tested in double precision without asking; a note says so.
  --float     the program's 32-bit float test on a GIS or CAD layer as well.
  --quiet, -q no progress line and no notes on standard error.
  --radius LIST
              measures: the radii besides radius n, in steps, e.g. "n,3,5"
              (n, the whole connected part, is always computed)
  --choice    measures: also Choice and Choice [Norm]. For lines, each pair counts
              on one shortest path picked at random as depthmapX picks it (its
              random sequence, lines in file order), so the values are
              depthmapX's own; for junctions (--nodes), as --choice=shared
  --choice=shared
              measures: a pair with several shortest paths gives each an equal
              part (Brandes); the same whatever the order of the lines
  --choice=one-path
              measures: depthmapX's pick, lines only (what --choice does for lines)
  --nodes     measures: of the junctions, stepping junction to junction along lines
  --summary FILE
              measures: write Intelligibility and Synergy to FILE as CSV as well
  --unlinks FILE
              crossings that are not junctions (bridges, tunnels): a CSV of points
              "x,y", one per unlink, an optional header first, as space syntax
              tools export their unlinks. Each takes out the junction nearest to
              it, if one lies within a ten-thousandth of the map's extent (a note
              names any that finds none); every command honours them
  --near DIST check: the near-miss distance and the shortest line length, in the
              map's units (default: a fiftieth of the median line's length)
  --help, -h  this text.
  --          every later word is a file name, even one that begins with "-".

Measures (per item, at radius n and at each radius R of --radius, whose columns
get " R3" etc.; k = items reached within the radius counting the item itself,
TD = the sum of their step depths, n_d = items first reached at d steps; a value
that is undefined, e.g. k below 3 or an item alone, is written -1, empty in a GIS layer):
  Connectivity          the item's neighbours (n_1)
  Line Length           the line's length, in the map's units (lines only)
  Control               sum over the neighbours of 1 / their connectivity
  Controllability       n_1 / (n_1 + n_2)
  Node Count            k
  Total Depth           TD
  Mean Depth            MD = TD / (k - 1)
  RA                    2 (MD - 1) / (k - 2)
  RRA                   RA / D_k, D_k = 2 (k (log2((k + 2) / 3) - 1) + 1) / ((k - 1)(k - 2))
  Integration [HH]      1 / RRA
  Integration [P-value] as depthmapX writes it: equal to Integration [HH]
  Integration [Tekl]    ln((k - 2) / 2) / ln(TD - k + 1)
  RA [Penn]             (Dmax - TD) / (Dmax - (k - 1)), Dmax the depth of a palm tree of depth L
  Entropy               -sum over d of p_d log2 p_d, p_d = n_d / k
  Relativised Entropy   sum over d of p_d log2(p_d / q_d), q_d = MD^(d-1) e^(-MD) / d!
  Harmonic Mean Depth   L / sum over d of 1 / n_d (L: levels searched, as depthmapX counts)
  Intensity             k Entropy / (TD - k)
  Choice                sum over ordered pairs of items at most R steps apart of the
                        share of their shortest paths that pass through the item
  Choice [Norm]         2 Choice / ((k - 1)(k - 2))
  Intelligibility       (map) r^2 of Connectivity against Integration [HH]
  Synergy               (map) r^2 of Integration [HH] at the first R against radius n
  The map figures go to standard error, and with --summary FILE to a CSV file.

Segments (vesk-cli segments MAP [--stubs PCT | --road-centre-lines [--snap DIST]]
          [--tulip BINS] [--radius LIST] [--radius-type metric|steps|angular]
          [--choice] [--weight ATTRIBUTE]):
  An axial map is cut where its lines meet (in double precision, on the
  coordinates as read); each piece is a segment, joined straight on to the next
  piece of its line and, at a junction, to the pieces of the other line. A line
  that meets nothing gives no segment. With --road-centre-lines every line (every
  straight piece of a polyline) is a segment, joined to the segments whose ends it
  shares (within --snap DIST map units when given); --unlinks is for axial maps.
  --stubs PCT   drop a piece beyond a line's last junction shorter than PCT % of
                the line (default 0: only slivers of a millionth go)
  --tulip BINS  a full turn in BINS classes, 4 to 1024 (default 1024); a turn
                costs its angle in quarter turns, rounded down to its class
  --radius LIST n and radii, e.g. "n,400,1200" (default n)
  --radius-type metric (default; map units walked from the middle of the segment
                to the middle of another), steps (segments passed) or angular
                (quarter turns). Metric radii need a projected map: a map in a
                geographic CRS (degrees) is refused
  --choice      also Choice and NACH
  --weight A    also the weighted measures, A a numeric attribute of the map's
                layer or "Segment Length"
  Per segment: Connectivity (segments met), Angular Connectivity (the sum of the
  turns to them), Segment Length; per radius R (columns "T1024 Integration R400
  metric" etc.; k = segments reached counting itself, TD = the sum of their
  angular depths, the depth of a segment being that of its nearer end):
  Node Count            k
  Total Depth           TD (-1 when k <= 1)
  Mean Depth            TD / (k - 1)
  Integration           k^2 / TD
  NAIN                  k^1.2 / (TD + 2)
  Choice                ordered pairs of segments whose route (the first found of
                        the least angular ones) passes the segment
  NACH                  log(Choice + 1) / log(TD + 3)
  with --weight A:      Total A (the A of the segments reached), Total Depth [A
                        Wgt] (sum of depth x A), Integration [A Wgt] (Total A^2 /
                        Total Depth [A Wgt]), Choice [A Wgt] (routes weighted by
                        the product of their ends' A, half to each end)
  Values are written in double precision; zero-length lines and (as road-centre
  lines) a segment given twice are refused.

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
  130, 143, 129
     stopped by Ctrl+C, SIGTERM or SIGHUP (128 + the signal's number); OUT is
     left as it was and the partial file is removed
)";
}

} // namespace vesk
