// Broken and hostile layer files: each is read whole or refused with a message
// that names it (a table's with its line), never read short, in a loop, or
// without end.

#include "layer_fixtures.h"

#include "io/layer_formats.h"
#include "io/layer_reader.h"
#include "io/layer_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace vesk {
namespace {

namespace fs = std::filesystem;

// Both the size of the good map and the count that a whole reading must return, so a reading that
// loses even one line gives 999 and fails.
constexpr std::size_t WholeMap = 1000;

// Binary mode and raw buffer iterators keep line ends, blanks and NUL bytes as they are. A file
// that cannot be opened gives an empty string.
std::string bytesOf(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path &path, const std::string &bytes)
{
    // Truncation matters when an edit shortens the file, since no old tail may remain. The
    // temporary stream closes at the end of the statement, so the bytes are on file before the
    // layer is read.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A DXF text alternates a group code line with a value line, so callers pass the strings in pairs;
// {"0", "SECTION"} becomes two lines.
std::string dxfPairs(std::initializer_list<const char *> groups)
{
    std::string text;
    for (const char *group : groups)
        text += std::string(group) + "\n";
    return text;
}

const std::string DxfHeader = dxfPairs({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1009", "0", "ENDSEC"});

// What a hostile file must give: lines, or a refusal naming it (and saying why).
struct Outcome {
    // WholeOrRefused is for damage that may or may not matter to the reader: both the full count
    // and a refusal pass, but a partial count does not.
    enum class Kind { Lines, Refused, WholeOrRefused } kind;
    std::size_t lines = 0;
    std::string reason; // a part of the refusal, when it is known
};
// Expects exactly this many lines, no matter what else the file holds. The drawing with two LINE
// entities beside a circle, an arc and an ellipse must give 2.
Outcome lines(std::size_t count)
{
    return {Outcome::Kind::Lines, count, {}};
}
// Without a reason, a refusal that begins with the file's path is enough.
Outcome refused(std::string reason = {})
{
    return {Outcome::Kind::Refused, 0, std::move(reason)};
}
Outcome wholeOrRefused()
{
    return {Outcome::Kind::WholeOrRefused, WholeMap, {}};
}

// A hostile case: it makes its file in the folder from a good map written
// there, and says which file to read.
struct HostileLayer {
    const char *name;
    std::function<std::string(const fs::path &folder)> make;
    Outcome outcome;
};

// A good map of WholeMap lines in the format of `name`, written by the program.
std::string goodMap(const fs::path &folder, const std::string &name)
{
    // Line i runs from (2i, 0) to (2i + 1, 50) and carries i as its access value, so the lines lie
    // apart and the results have one value per line. The name needs an extension that
    // layerFormatForName knows, because its result is dereferenced at once.
    LayerOutput output;
    ResultColumn access{"Access", {}, false};
    for (std::size_t i = 0; i < WholeMap; ++i) {
        output.lines.push_back({i * 2.0, 0, i * 2.0 + 1, 50});
        access.values.push_back(static_cast<double>(i));
    }
    output.results = {access};
    const std::string path = (folder / name).string();
    const LayerWriteResult written = writeLayer(path, *layerFormatForName(path), output);
    // An EXPECT, because GoogleTest's ASSERT macros return without a value and cannot be used in a
    // function that returns a string.
    EXPECT_EQ(written.error(), "") << name;
    return path;
}

// The map of `name` with its file `member` (the map itself when empty) changed by `edit`.
std::function<std::string(const fs::path &)> edited(std::string name, std::function<void(std::string &)> edit,
                                                    std::string member = {})
{
    // The closure owns its strings and the edit, since it runs from the table long after this call
    // has returned. It returns the path of the map even when it changed a companion file: for
    // MapInfo the .mid is cut, but the .mif is read.
    return [name = std::move(name), edit = std::move(edit), member = std::move(member)](const fs::path &folder) {
        const std::string path = goodMap(folder, name);
        const fs::path changed = member.empty() ? fs::path(path) : folder / member;
        std::string bytes = bytesOf(changed);
        edit(bytes);
        writeBytes(changed, bytes);
        return path;
    };
}

std::function<std::string(const fs::path &)> written(std::string name, std::string bytes)
{
    // Skips the good map, so the folder holds nothing but this file with exactly these bytes.
    return [name = std::move(name), bytes = std::move(bytes)](const fs::path &folder) {
        writeBytes(folder / name, bytes);
        return (folder / name).string();
    };
}

// A good Shapefile whose .EXTENSION comes from a set of one line.
std::function<std::string(const fs::path &)> shapefileWithMemberOf(std::string extension)
{
    return [extension = std::move(extension)](const fs::path &folder) {
        const std::string path = goodMap(folder, "m.shp");
        LayerOutput few;
        few.lines = {{0, 0, 1, 1}};
        EXPECT_EQ(writeLayer((folder / "few.shp").string(), *layerFormatForName("few.shp"), few).error(), "");
        // The good map has already written its own member under this name, so the copy must
        // overwrite it. The .dbf or .shx then speaks of 1 line while the .shp holds 1000.
        fs::copy_file(folder / ("few." + extension), folder / ("m." + extension), fs::copy_options::overwrite_existing);
        return path;
    };
}

// A file the layer fuzz target found, kept among its seeds: its first byte
// chose the format.
std::function<std::string(const fs::path &)> foundByFuzzing(std::string seed)
{
    return [seed = std::move(seed)](const fs::path &folder) {
        // The format byte is dropped because here the .dxf extension chooses the format. A seed
        // that cannot be opened reads as empty, and substr(1) then throws, so a missing seed fails
        // the test.
        writeBytes(folder / "m.dxf", bytesOf(fs::path(VESK_FUZZ_CORPUS) / seed).substr(1));
        return (folder / "m.dxf").string();
    };
}

// The half that is left can still hold many complete lines, which is why these cases demand a
// refusal: returning only those lines would be a short read.
const auto cutInHalf = [](std::string &bytes) { bytes.resize(bytes.size() / 2); };
// Every 97th byte of the second half inverted.
const auto flipped = [](std::string &bytes) {
    // In a file of 10000 bytes this inverts bytes 5000, 5097 and so on up to 9947, 52 in all. The
    // first half, with the start of the file, stays intact.
    for (std::size_t i = bytes.size() / 2; i < bytes.size(); i += 97)
        bytes[i] = static_cast<char>(~bytes[i]);
};

// The makers run only inside the test; building the table writes no files. Two cases rest on
// multiplication. In the KML, entity a is 10 letters and each of the eight after it repeats the
// one before ten times, so i stands for 10^9 letters. The block array has 30000 by 30000 copies,
// the 900000000 that its refusal must name.
const HostileLayer hostileLayers[] = {
    {"FlatGeobuf cut in half", edited("m.fgb", cutInHalf), refused()},
    {"FlatGeobuf with flipped bytes", edited("m.fgb", flipped), wholeOrRefused()},
    {"GeoJSON cut in half", edited("m.geojson", cutInHalf), refused()},
    {"GeoJSON with flipped bytes", edited("m.geojson", flipped), wholeOrRefused()},
    {"KML cut in half", edited("m.kml", cutInHalf), refused()},
    {"GML cut in half", edited("m.gml", cutInHalf), refused()},
    {"DXF cut in half", edited("m.dxf", cutInHalf), refused()},
    {"MapInfo whose table has 10 rows",
     edited(
         "m.mif",
         [](std::string &bytes) {
             // Each round moves just past the next line end, so after ten rounds the cut falls
             // between rows and the table stays well formed. Only its count is wrong: 10 rows for
             // 1000 lines.
             std::size_t at = 0;
             for (int row = 0; row < 10; ++row)
                 at = bytes.find('\n', at) + 1;
             bytes.resize(at);
         },
         "m.mid"),
     refused()},
    {"MapInfo with a broken line",
     edited("m.mif",
            [](std::string &bytes) {
                // The search starts halfway, so many good lines come before the broken one and
                // must not be returned alone. The new text announces a polyline of 900000 points
                // that do not follow.
                const std::size_t at = bytes.find("Line ", bytes.size() / 2);
                bytes.replace(at, 5, "Pline 900000 ");
            }),
     refused()},
    {"Shapefile with a table of another set", shapefileWithMemberOf("dbf"), refused("not of one set")},
    {"Shapefile with an index of another set", shapefileWithMemberOf("shx"), refused("not of one set")},
    {"GeoPackage with flipped bytes", edited("m.gpkg", flipped), wholeOrRefused()},
    {"GeoPackage that is text", written("m.gpkg", "not a GeoPackage\n"), refused("not a map file")},
    {"empty GeoJSON", written("m.geojson", ""), refused()},
    {"a folder named as a map",
     [](const fs::path &folder) {
         fs::create_directory(folder / "m.geojson");
         return (folder / "m.geojson").string();
     },
     refused()},
    {"GeoJSON beyond a float's range",
     written("m.geojson", R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
                          R"("geometry":{"type":"LineString","coordinates":[[0,0],[1e300,1]]}}]})"),
     refused("beyond the range of a 32-bit float")},
    {"GeoJSON of points",
     written("m.geojson", R"({"type":"FeatureCollection","features":[{"type":"Feature",)"
                          R"("properties":{},"geometry":{"type":"Point","coordinates":[0,0]}}]})"),
     refused("no layer of lines")},
    {"KML with entities that expand a billionfold",
     written("m.kml", "<?xml version=\"1.0\"?>\n<!DOCTYPE kml [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                      "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
                      "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">"
                      "<!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]>\n"
                      "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Placemark><name>&i;</name>"
                      "<LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark></Document></kml>\n"),
     refused()},
    {"exchange CSV with a field of 10 MB",
     [](const fs::path &folder) {
         // The long field is quoted and a normal row follows it, so a count of 2 shows that
         // reading went on past it. Built here, the ten million characters exist only while this
         // case runs; through written() the table would hold them from the start.
         writeBytes(folder / "m.csv",
                    "x1,y1,x2,y2,Name\n0,0,1,0,\"" + std::string(10'000'000, 'a') + "\"\n0,1,1,1,b\n");
         return (folder / "m.csv").string();
     },
     lines(2)},
    {"exchange CSV with a NUL byte", written("m.csv", std::string("x1,y1,x2,y2\n0,0,1,0\n0,\0,1,1\n", 26)), refused()},
    {"DXF with broken group codes",
     written("m.dxf",
             DxfHeader + dxfPairs({"0",  "SECTION", "2",  "ENTITIES", "0",  "LINE", "8", "0",      "10", "0",
                                   "20", "0",       "x1", "5",        "21", "5",    "0", "ENDSEC", "0",  "EOF"})),
     refused("line 23: the group code 'x1' is not a number")},
    {"DXF of release 12 with a circle, an arc and an ellipse",
     written("m.dxf",
             DxfHeader + dxfPairs({"0",  "SECTION", "2",  "ENTITIES", "0",  "LINE", "8",  "0",    "10", "0",
                                   "20", "0",       "11", "10",       "21", "0",    "0",  "LINE", "8",  "0",
                                   "10", "5",       "20", "-5",       "11", "5",    "21", "5",    "0",  "CIRCLE",
                                   "8",  "0",       "10", "20",       "20", "20",   "40", "3",    "0",  "ARC",
                                   "8",  "0",       "10", "30",       "20", "30",   "40", "2",    "50", "0",
                                   "51", "90",      "0",  "ELLIPSE",  "8",  "0",    "10", "40",   "20", "40",
                                   "11", "3",       "21", "0",        "40", "0.5",  "41", "0",    "42", "6.283185307",
                                   "0",  "ENDSEC",  "0",  "EOF"})),
     lines(2)},
    {"DXF whose block array draws 900 million lines", written("m.dxf", test::blockArrayDrawing(30000, 30000)),
     refused("would draw 900000000 entities")},
    // Found by fuzzing: GDAL's reading of this never ends.
    {"DXF with a NUL byte in a handle", foundByFuzzing("nul-in-a-handle-hangs-gdal.dxf"),
     refused("byte 1232 is a NUL, which a text drawing cannot hold")},
    // Found by fuzzing as well: GDAL takes a drawing that begins with only part of
    // the binary sentinel for text, so it is checked as text.
    {"DXF with half a binary sentinel and a NUL", foundByFuzzing("half-a-binary-sentinel-hangs-gdal.dxf"),
     refused("is a NUL, which a text drawing cannot hold")},
    // Found by fuzzing too: GDAL's reading of a drawing whose last line ends in a
    // lone carriage return never ends; with a line end it reads (and refuses this one).
    {"DXF that ends in a carriage return", foundByFuzzing("open-section-ends-in-a-carriage-return-hangs-gdal.dxf"),
     refused("error at line 51 of ")},
    {"DXF with one line that ends in a carriage return",
     written("m.dxf", DxfHeader
                          + dxfPairs({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "0", "10", "0", "20", "0",
                                      "11", "1", "21", "1", "0"})
                          + "ENDSEC\r"),
     lines(1)},
    // GDAL draws the block once and leaves out the reference to itself.
    {"DXF whose block draws itself",
     written("m.dxf",
             DxfHeader + dxfPairs({"0",  "SECTION", "2",  "BLOCKS",  "0",  "BLOCK",    "8",  "0",      "2", "B",
                                   "70", "0",       "10", "0",       "20", "0",        "0",  "LINE",   "8", "0",
                                   "10", "0",       "20", "0",       "11", "1",        "21", "0",      "0", "INSERT",
                                   "8",  "0",       "2",  "B",       "10", "0",        "20", "1",      "0", "ENDBLK",
                                   "0",  "ENDSEC",  "0",  "SECTION", "2",  "ENTITIES", "0",  "INSERT", "8", "0",
                                   "2",  "B",       "10", "0",       "20", "0",        "0",  "ENDSEC", "0", "EOF"})),
     lines(1)},
};

class HostileLayersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process number keeps test programs that run at the same time out of each other's
        // folders. Numbers are used again, so a folder left by a run that broke off is removed
        // first.
        m_folder = fs::temp_directory_path() / ("vesk-hostile-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
};

TEST_F(HostileLayersTest, EachIsReadWholeOrRefusedNamingTheFile)
{
    std::size_t held = 0;
    for (const HostileLayer &c : hostileLayers) {
        SCOPED_TRACE(c.name);
        // Cases share names such as m.dxf and m.shp, and some formats write companion files; a
        // leftover from one case could otherwise be read with the map of the next.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        const std::string path = c.make(m_folder);
        const LayerReadResult read = readLayerLines(path);
        const bool refusal = !read.ok();
        bool holds = false;
        switch (c.outcome.kind) {
        case Outcome::Kind::Lines:
            holds = read.ok() && read->lines.size() == c.outcome.lines;
            break;
        case Outcome::Kind::Refused:
            // The message must begin with the very path that was passed in, then a colon; the
            // reason may stand anywhere after that.
            holds = refusal && read.error().starts_with(path + ":")
                    && read.error().find(c.outcome.reason) != std::string::npos;
            break;
        case Outcome::Kind::WholeOrRefused:
            holds = refusal ? read.error().starts_with(path + ":") : read->lines.size() == c.outcome.lines;
            break;
        }
        // GDAL's messages name the user's file, never a copy that it read instead.
        holds = holds && read.error().find("/vsimem/") == std::string::npos;
        // The right count is not enough: changed bytes may leave 1000 lines of which one has an
        // infinite or NaN coordinate, and that fails too.
        if (read.ok()) {
            for (const PreciseLine &l : read->lines)
                holds =
                    holds && std::isfinite(l.x1) && std::isfinite(l.y1) && std::isfinite(l.x2) && std::isfinite(l.y2);
        }
        // An EXPECT lets the remaining cases run after a failure, and the message shows what came
        // back instead: the number of lines or the refusal.
        EXPECT_TRUE(holds) << (read.ok() ? std::to_string(read->lines.size()) + " lines read" : read.error());
        held += holds ? 1 : 0;
    }
    // Holds only if the loop went through the whole table and each case kept to its outcome.
    EXPECT_EQ(held, std::size(hostileLayers));
}

} // namespace
} // namespace vesk
