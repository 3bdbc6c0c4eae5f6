// Timings of the batch tool's own stages (reading a map, writing the records) on
// generated street maps, and of whole vesk-cli runs on the maps of a folder named by
// VESK_PEERS_DIR (for example /work/shared/peers), when it is set.

#include "export/number_format.h"
#include "export/records.h"
#include "io/line_reader.h"
#include "mapgen/street_map_generator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vesk {
namespace {

const std::vector<AxialLine> &streetMap(std::size_t lines)
{
    static std::map<std::size_t, std::vector<AxialLine>> maps;
    auto found = maps.find(lines);
    // Looking up first matters: calling emplace straight away would generate the whole map again
    // before finding that the key is already there.
    if (found == maps.end())
        found = maps.emplace(lines, generateStreetMap(lines)).first;
    return found->second;
}

// Two junctions a line, as in real maps; their positions do not matter for the writers.
std::vector<Junction> junctionsOf(std::size_t lines)
{
    // Lines are numbered from 1, so index i stands for line i + 1 and is joined to the line after
    // it. Index 0 gives two records for the pair 1, 2. For n lines the result has 2 x (n - 1)
    // junctions, and the condition i + 1 < size also holds up for an empty map, where size - 1
    // would wrap round.
    std::vector<Junction> junctions;
    const std::vector<AxialLine> &map = streetMap(lines);
    for (std::size_t i = 0; i + 1 < map.size(); ++i) {
        const int a = static_cast<int>(i + 1);
        junctions.push_back({a, a + 1, map[i].x1 + 0.5f, map[i].y1 + 0.25f});
        junctions.push_back({a, a + 1, map[i].x2 + 0.125f, map[i].y2});
    }
    return junctions;
}

void ReadLines(benchmark::State &state)
{
    // The input is the tool's own record format, made by the writer before timing starts. A change
    // to axialLineRecords therefore also changes what this benchmark reads.
    const std::string text = axialLineRecords(streetMap(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        // The result lives inside the loop, so each iteration pays for allocating and releasing
        // the lines as well as for parsing them.
        LineReadResult result = parseLines(text, "map.txt");
        benchmark::DoNotOptimize(result.value().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void WriteAxialLines(benchmark::State &state)
{
    const std::vector<AxialLine> &lines = streetMap(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(axialLineRecords(lines));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void WriteJunctions(benchmark::State &state)
{
    const std::vector<Junction> junctions = junctionsOf(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(junctionRecords(junctions));
    // Items are junctions here, not lines: a map of 10,000 lines counts as 19,998 items an
    // iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(junctions.size()));
}

void WriteScores(benchmark::State &state)
{
    std::vector<float> values(static_cast<std::size_t>(state.range(0)));
    // The scores run from 0 up to 976/977 and repeat every 977 entries, so the writer meets many
    // different fractions. Index 978 gives 1/977 again.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i % 977) / 977.0f;
    for (auto _ : state)
        benchmark::DoNotOptimize(scoreRecords(values));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The first pieces of an incidence file, about 1,000 lines of every junction of the map.
void WriteIncidencePiece(benchmark::State &state)
{
    const std::size_t lines = static_cast<std::size_t>(state.range(0));
    const std::vector<Junction> junctions = junctionsOf(lines);
    // A limit in bytes, with 12 allowed for each pair of line and junction. With 19,998 junctions
    // it comes to 239,976,000 bytes.
    const std::size_t wanted = 1000 * junctions.size() * 12;
    for (auto _ : state) {
        std::size_t written = 0;
        writeIncidenceRecords(static_cast<int>(lines), junctions, [&](std::string_view piece) {
            benchmark::DoNotOptimize(piece.data());
            written += piece.size();
            // Returning false tells the writer that enough has been written. The total is checked
            // after a piece is added, so the last piece may go past the limit.
            return written < wanted;
        });
    }
    state.SetItemsProcessed(state.iterations() * 1000 * static_cast<std::int64_t>(junctions.size()));
}

void FormatFloat(benchmark::State &state)
{
    float value = 1234.5677f;
    char buffer[MaxFormattedFloatLength];
    for (auto _ : state) {
        benchmark::DoNotOptimize(writeFloat(buffer, value));
        // A new value for each call keeps the compiler from working out one result and reusing it.
        value += 0.37f;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(ReadLines)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteAxialLines)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteJunctions)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteScores)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteIncidencePiece)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(FormatFloat);

// A whole run of the built tool, as a user starts it, on one map of VESK_PEERS_DIR.
void WholeProcess(benchmark::State &state, const char *command, const char *map)
{
    const char *peers = std::getenv("VESK_PEERS_DIR");
    // The path stays empty when the variable is unset, because building a string from a null
    // pointer is undefined. The test below then skips the run for an unset variable and for a
    // missing file alike.
    const std::string path = peers ? std::string(peers) + "/" + map : std::string();
    if (path.empty() || !std::filesystem::exists(path)) {
        state.SkipWithError("set VESK_PEERS_DIR to the folder of the real maps");
        return;
    }
    // posix_spawn takes pointers to writable characters, so the arguments are kept in non-const
    // strings. They must outlive the loop, since argv only points into them.
    std::string tool = VESK_CLI_PATH, commandWord = command, quiet = "--quiet", input = path;
    char *argv[] = {tool.data(), commandWord.data(), quiet.data(), input.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to /dev/null, so its records do not mix with the
    // benchmark's report. Standard error is left as it is, and messages there still show.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        // The order of the tests matters. posix_spawn returns an error number, not -1; status is
        // only filled once waitpid succeeds; and WEXITSTATUS has a meaning only after a normal
        // exit. A child ended by a signal counts as a failure.
        if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ) != 0 || ::waitpid(pid, &status, 0) < 0
            || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("vesk-cli failed");
            // SkipWithError does not end the loop by itself, so the break is needed.
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

// The work is done in a child process, whose processor time is not part of the benchmark's own, so
// real time is the figure to go by.
BENCHMARK_CAPTURE(WholeProcess, axial_7987, "axial", "barnsbury-7987.txt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WholeProcess, nodes_7987, "nodes", "barnsbury-7987.txt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WholeProcess, junctions_7987, "junctions", "barnsbury-7987.txt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace vesk
