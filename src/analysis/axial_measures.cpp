/*
 * Measures every line or junction of a map by searching outwards from each item and turning the
 * step counts into named columns. A search fills a per-depth count for one source,
 * MeasureBuilder::record turns it into measures for each radius, recordChoice adds the choice
 * columns, and table() derives the remaining columns and the summary. That order matters, because
 * choice reads the recorded node counts and control reads the neighbour counts of all items. Two
 * numberings run side by side: searches use the graph's own order, while the columns use the
 * caller's, and originalItem leads from the first to the second.
 */
#include "analysis/axial_measures.h"

#include "analysis/batch_runner.h"
#include "analysis/choice_search.h"
#include "analysis/depth_graph.h"
#include "analysis/depth_measures.h"
#include "analysis/lane_counter.h"
#include "analysis/multi_source_search.h"
#include "analysis/one_path_choice.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>

namespace vesk {

namespace {

// The step counts of one batch's sources, per depth: what the depth engine's
// search reports is counted per source, one depth at a time.
class ReachedSink
{
public:
    // Must run before each batch: it empties the lists the previous batch left for these sources.
    // The count may be at most 64, since each source owns one bit of a word.
    void begin(unsigned count)
    {
        m_count = count;
        for (unsigned b = 0; b < count; ++b)
            m_reached[b].clear();
    }

    // Each set bit stands for one source that reached an item at the current depth. Which item it
    // was does not matter here, only how many there were.
    void reached(std::uint32_t, std::uint64_t bits, std::uint32_t) { m_counter.add(bits); }

    // Depths start at 1 and must come in rising order, because resize would cut off later entries
    // if a smaller depth followed. A source that reaches 3 items at depth 1 and 5 at depth 2 ends
    // with {3, 5}.
    void depthDone(std::uint32_t depth)
    {
        std::array<std::int64_t, 64> counts{};
        m_counter.drainInto(counts, 1);
        for (unsigned b = 0; b < m_count; ++b) {
            // A source that found nothing at this depth gets no entry, so its list ends at the
            // last depth where it reached an item, and an isolated source keeps an empty list.
            if (counts[b] == 0)
                continue;
            std::vector<std::int64_t> &r = m_reached[b];
            r.resize(depth, 0);
            r[depth - 1] = counts[b];
        }
    }

    // Holds the current batch only; the next begin() clears it, so the caller must use it before
    // then.
    const std::vector<std::int64_t> &reachedBy(unsigned b) const { return m_reached[b]; }

private:
    LaneCounter m_counter;
    std::array<std::vector<std::int64_t>, 64> m_reached;
    unsigned m_count = 0;
};

// The per-radius columns, filled item by item as the searches end.
struct RadiusColumns {
    std::vector<double> nodeCount, totalDepth, meanDepth, ra, rra, integrationHH, integrationP, integrationTekl, raPenn,
        entropy, relativisedEntropy, harmonicMeanDepth, intensity, choice, choiceNorm;
};

// Collects the results of all searches and turns them into the table. It keeps a reference to the
// graph, which must outlive it. Call record for every source, then recordChoice if choice is
// wanted, then table once.
class MeasureBuilder
{
public:
    MeasureBuilder(const DepthGraph &graph, std::vector<int> radii)
        : m_graph(graph)
        , m_radii(std::move(radii))
        , m_perRadius(m_radii.size())
        , m_neighbours(graph.itemCount, 0)
        , m_secondNeighbours(graph.itemCount, 0)
    {
        // All columns get their full size now, so that workers later write to separate elements
        // and no vector grows while they run. The value -1 means "no value" and stays wherever
        // nothing is recorded.
        for (RadiusColumns &c : m_perRadius)
            for (std::vector<double> *v : columnsOf(c))
                v->assign(graph.itemCount, -1.0);
    }

    const std::vector<int> &radii() const { return m_radii; }

    // One source's search is done (search numbering). Each item is written by
    // exactly one worker, so no lock is needed.
    void record(std::uint32_t source, const std::vector<std::int64_t> &reached)
    {
        const std::uint32_t item = m_graph.originalItem[source];
        // The neighbour counts stay in search numbering, unlike the columns below, because
        // inverseNeighbours looks them up with the graph's own indices.
        m_neighbours[source] = reached.empty() ? 0 : reached[0];
        m_secondNeighbours[source] = reached.size() < 2 ? 0 : reached[1];
        for (std::size_t r = 0; r < m_radii.size(); ++r) {
            const DepthMeasures m = depthMeasures(reached, m_radii[r]);
            RadiusColumns &c = m_perRadius[r];
            c.nodeCount[item] = m.nodeCount;
            c.totalDepth[item] = m.totalDepth;
            c.meanDepth[item] = m.meanDepth;
            c.ra[item] = m.ra;
            c.rra[item] = m.rra;
            c.integrationHH[item] = m.integrationHH;
            c.integrationP[item] = m.integrationP;
            c.integrationTekl[item] = m.integrationTekl;
            c.raPenn[item] = m.raPenn;
            c.entropy[item] = m.entropy;
            c.relativisedEntropy[item] = m.relativisedEntropy;
            c.harmonicMeanDepth[item] = m.harmonicMeanDepth;
            c.intensity[item] = m.intensity;
        }
    }

    // The choice of every item at every radius slot of radii(), choiceOf(item, slot)
    // with the item in the caller's numbering.
    template <class ChoiceOf> void recordChoice(ChoiceOf choiceOf)
    {
        // Also decides whether table() adds the choice columns at all; without this call they are
        // left out rather than shown full of -1.
        m_withChoice = true;
        const std::size_t slots = m_radii.size();
        for (std::uint32_t item = 0; item < m_graph.itemCount; ++item) {
            for (std::size_t r = 0; r < slots; ++r) {
                RadiusColumns &c = m_perRadius[r];
                const double k = c.nodeCount[item];
                // The normalisation divides by (k - 1)(k - 2), which is zero for k = 1 and k = 2.
                // Such items keep -1 in both choice columns.
                if (k <= 2)
                    continue;
                const double choice = choiceOf(item, r);
                c.choice[item] = static_cast<float>(choice);
                // The share of the (k - 1)(k - 2) / 2 possible pairs, formed from the unrounded
                // choice. With k = 5 and a choice of 3 it is 2 * 3 / (4 * 3) = 0.5.
                c.choiceNorm[item] = static_cast<float>(2.0 * choice / ((k - 1.0) * (k - 2.0)));
            }
        }
    }

    // Moves the columns out of the builder, so it can be called only once, after all sources are
    // recorded.
    MeasureTable table(std::span<const PreciseLine> lines)
    {
        MeasureTable t;
        const auto add = [&t](std::string name, MeasureColumn::Kind kind, std::vector<double> values) {
            t.columns.push_back(MeasureColumn{std::move(name), kind, std::move(values)});
        };
        using Kind = MeasureColumn::Kind;
        const std::uint32_t n = m_graph.itemCount;

        std::vector<double> connectivity(n), control(n, -1.0), controllability(n, -1.0);
        const std::vector<double> share = inverseNeighbours();
        for (std::uint32_t s = 0; s < n; ++s) {
            const std::uint32_t item = m_graph.originalItem[s];
            // Set before the test for neighbours, so an isolated item has connectivity 0 but keeps
            // -1 for control and controllability, where the division would have no meaning.
            connectivity[item] = static_cast<double>(m_neighbours[s]);
            if (m_neighbours[s] == 0)
                continue;
            control[item] = static_cast<float>(share[s]);
            // Direct neighbours as a share of everything within two steps: 3 neighbours and 6
            // items at depth 2 give 3 / 9, about 0.33.
            controllability[item] = static_cast<float>(static_cast<double>(m_neighbours[s])
                                                       / static_cast<double>(m_neighbours[s] + m_secondNeighbours[s]));
        }

        for (std::size_t r = 0; r < m_radii.size(); ++r) {
            // Radius n is stored as 0 and gets no suffix; radius 3 gives names such as "Mean Depth
            // R3".
            const std::string suffix = m_radii[r] > 0 ? " R" + std::to_string(m_radii[r]) : std::string();
            RadiusColumns &c = m_perRadius[r];
            if (m_withChoice) {
                add("Choice" + suffix, Kind::Real, std::move(c.choice));
                add("Choice [Norm]" + suffix, Kind::Real, std::move(c.choiceNorm));
            }
            add("Entropy" + suffix, Kind::Real, std::move(c.entropy));
            add("Harmonic Mean Depth" + suffix, Kind::Real, std::move(c.harmonicMeanDepth));
            // Copied where the other columns are moved, because the correlations after this loop
            // still read it.
            add("Integration [HH]" + suffix, Kind::Real, c.integrationHH);
            add("Integration [P-value]" + suffix, Kind::Real, std::move(c.integrationP));
            add("Integration [Tekl]" + suffix, Kind::Real, std::move(c.integrationTekl));
            add("Intensity" + suffix, Kind::Real, std::move(c.intensity));
            add("Mean Depth" + suffix, Kind::Real, std::move(c.meanDepth));
            add("Node Count" + suffix, Kind::Count, std::move(c.nodeCount));
            add("RA" + suffix, Kind::Real, std::move(c.ra));
            add("RA [Penn]" + suffix, Kind::Real, std::move(c.raPenn));
            add("RRA" + suffix, Kind::Real, std::move(c.rra));
            add("Relativised Entropy" + suffix, Kind::Real, std::move(c.relativisedEntropy));
            add("Total Depth" + suffix, Kind::Count, std::move(c.totalDepth));
        }

        // Must come before connectivity is moved into its column below.
        t.summary.intelligibility = squaredCorrelation(connectivity, m_perRadius[0].integrationHH);
        // Synergy compares the smallest step radius with radius n, so it stays unset when only
        // radius n was asked for.
        if (m_radii.size() > 1) {
            t.summary.synergyRadius = m_radii[1];
            t.summary.synergy = squaredCorrelation(m_perRadius[1].integrationHH, m_perRadius[0].integrationHH);
        }

        add("Connectivity", Kind::Count, std::move(connectivity));
        add("Control", Kind::Real, std::move(control));
        add("Controllability", Kind::Real, std::move(controllability));
        if (m_graph.itemsAreLines) {
            std::vector<double> length(n, 0.0);
            // Lines are in the caller's numbering, as the columns are, so no translation is
            // needed. An item without a line in the span keeps length 0.
            for (std::uint32_t i = 0; i < n && i < lines.size(); ++i) {
                const double dx = lines[i].x2 - lines[i].x1, dy = lines[i].y2 - lines[i].y1;
                length[i] = static_cast<float>(std::sqrt(dx * dx + dy * dy));
            }
            add("Line Length", Kind::Real, std::move(length));
        }
        // The order is by character code, so "Choice R3" comes before "Choice [Norm]". Names are
        // unique because radiusSlots removes repeated radii, which makes the result independent of
        // how the sort treats equals.
        std::sort(t.columns.begin(), t.columns.end(),
                  [](const MeasureColumn &a, const MeasureColumn &b) { return a.name < b.name; });
        return t;
    }

private:
    static std::vector<std::vector<double> *> columnsOf(RadiusColumns &c)
    {
        return {&c.nodeCount,          &c.totalDepth,        &c.meanDepth,       &c.ra,     &c.rra,
                &c.integrationHH,      &c.integrationP,      &c.integrationTekl, &c.raPenn, &c.entropy,
                &c.relativisedEntropy, &c.harmonicMeanDepth, &c.intensity,       &c.choice, &c.choiceNorm};
    }

    // Control: the sum over an item's neighbours of 1 / their connectivity (search numbering).
    std::vector<double> inverseNeighbours() const
    {
        const DepthGraph &g = m_graph;
        std::vector<double> sum(g.itemCount, 0.0);
        if (g.itemsAreLines) {
            // An item whose neighbours have 2 and 4 neighbours gets 1/2 + 1/4 = 0.75.
            for (std::uint32_t v = 0; v < g.lineCount; ++v)
                for (std::uint32_t e = g.neighbourStart[v]; e < g.neighbourStart[v + 1]; ++e)
                    sum[v] += 1.0 / static_cast<double>(m_neighbours[g.neighbours[e]]);
            return sum;
        }
        // Junctions: the distinct junctions on an item's lines, the item itself excluded.
        std::vector<std::uint32_t> seenBy(g.itemCount, UINT32_MAX);
        // seenBy[u] holds the last item that counted u, so a junction met again through a second
        // shared line is added once. Stamping with k avoids clearing the array for every item, and
        // stamping k with itself first keeps the item out of its own sum.
        for (std::uint32_t k = 0; k < g.itemCount; ++k) {
            seenBy[k] = k;
            for (std::uint32_t e = g.itemLineStart[k]; e < g.itemLineStart[k + 1]; ++e) {
                const std::uint32_t line = g.itemLines[e];
                for (std::uint32_t f = g.lineItemStart[line]; f < g.lineItemStart[line + 1]; ++f) {
                    const std::uint32_t u = g.lineItems[f];
                    if (seenBy[u] == k)
                        continue;
                    seenBy[u] = k;
                    sum[k] += 1.0 / static_cast<double>(m_neighbours[u]);
                }
            }
        }
        return sum;
    }

    // The square of Pearson's r over the pairs in which neither value is -1; y must be at least as
    // long as x. It has no value with fewer than two such pairs or when either side is constant,
    // as the divisor would be zero. For x = 1, 2, 3 and y = 2, 4, 6 it is 4 * 4 / (2 * 8) = 1.
    static std::optional<double> squaredCorrelation(const std::vector<double> &x, const std::vector<double> &y)
    {
        double n = 0, sx = 0, sy = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (x[i] != -1.0 && y[i] != -1.0) {
                n += 1;
                sx += x[i];
                sy += y[i];
            }
        if (n < 2)
            return std::nullopt;
        const double mx = sx / n, my = sy / n;
        double sxx = 0, syy = 0, sxy = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (x[i] != -1.0 && y[i] != -1.0) {
                sxx += (x[i] - mx) * (x[i] - mx);
                syy += (y[i] - my) * (y[i] - my);
                sxy += (x[i] - mx) * (y[i] - my);
            }
        if (sxx == 0 || syy == 0)
            return std::nullopt;
        return sxy * sxy / (sxx * syy);
    }

    const DepthGraph &m_graph;
    std::vector<int> m_radii; // slot 0: radius n (0); then the step radii, rising
    std::vector<RadiusColumns> m_perRadius;
    std::vector<std::int64_t> m_neighbours, m_secondNeighbours; // search numbering
    bool m_withChoice = false;
};

// Radii below 1 are dropped, the rest sorted and made unique, and 0 put in front for radius n: {5,
// 3, 3} becomes {0, 3, 5}. Slot 0 therefore exists even when no radius is given, and table()
// relies on that.
std::vector<int> radiusSlots(const MeasureOptions &options)
{
    std::vector<int> finite;
    for (const int r : options.radii)
        if (r > 0)
            finite.push_back(r);
    std::sort(finite.begin(), finite.end());
    finite.erase(std::unique(finite.begin(), finite.end()), finite.end());
    finite.insert(finite.begin(), 0);
    return finite;
}

// Picks the search by the choice rule: one source at a time where ties are shared, otherwise many
// sources together, with a second pass for one-path choice on lines. Junctions asked for one
// random path get shared ties instead. A stopped run returns an empty table, never a partly filled
// one.
MeasureTable measures(const DepthGraph &graph, std::span<const PreciseLine> lines, std::span<const Junction> junctions,
                      const MeasureOptions &options, const DepthProgress &progress)
{
    MeasureBuilder builder(graph, radiusSlots(options));
    BatchPlan plan = depthBatchPlan(graph, options.engine);

    if (options.choice == ChoiceRule::SharedTies
        || (options.choice == ChoiceRule::OneRandomPath && !graph.itemsAreLines)) {
        // One search per source: it counts the shortest paths that choice shares.
        plan.batchSize *= plan.sourcesPerBatch;
        std::vector<std::unique_ptr<ChoiceSearch>> searches(plan.workerCount());
        const ChoiceRows rows = choiceRows(graph);
        std::vector<std::vector<std::int64_t>> reached(plan.workerCount());
        const BatchRunEnd end = runBatches(
            plan,
            [&](unsigned worker, std::uint32_t first, unsigned count) {
                // Each worker builds its search on its first batch and reuses it afterwards. A
                // worker that never gets a batch leaves a null pointer, which the summing below
                // has to skip.
                if (!searches[worker])
                    searches[worker] = std::make_unique<ChoiceSearch>(graph, rows, builder.radii());
                for (std::uint32_t s = first; s < first + count; ++s) {
                    searches[worker]->run(s, reached[worker]);
                    builder.record(s, reached[worker]);
                }
            },
            progress);
        if (end == BatchRunEnd::Stopped)
            return {};
        // One total per item and radius slot, laid out item by item in search numbering. Each
        // worker holds only what its own sources contributed, so the choice of an item is known
        // only after adding up all workers.
        std::vector<ChoiceSearch::Wide> totals(std::size_t{graph.itemCount} * builder.radii().size(), 0);
        for (const auto &search : searches)
            if (search)
                for (std::size_t i = 0; i < totals.size(); ++i)
                    totals[i] += search->totals()[i];
        // The inverse of originalItem: recordChoice asks by the caller's item, while the totals
        // are stored by search number.
        std::vector<std::uint32_t> searchNumber(graph.itemCount);
        for (std::uint32_t s = 0; s < graph.itemCount; ++s)
            searchNumber[graph.originalItem[s]] = s;
        const std::size_t slots = builder.radii().size();
        builder.recordChoice([&](std::uint32_t item, std::size_t r) {
            return ChoiceSearch::value(totals[std::size_t{searchNumber[item]} * slots + r]);
        });
    } else {
        std::vector<std::unique_ptr<MultiSourceSearch>> searches(plan.workerCount());
        std::vector<std::unique_ptr<ReachedSink>> sinks(plan.workerCount());
        // One-path choice searches every source again, one at a time, and takes
        // about four fifths of the run: the report covers both passes, still
        // counted in the map's items.
        const bool onePath = options.choice == ChoiceRule::OneRandomPath;
        const std::size_t passShare = onePath ? 5 : 1;
        // The wrapper is made only when there is a report to pass on, since a wrapper around an
        // empty one would look set and then call nothing. With 1000 items and one-path choice,
        // this pass reports 0 to 200; without that choice, passShare is 1 and the numbers pass
        // unchanged.
        const DepthProgress depthPass =
            !progress
                ? DepthProgress{}
                : DepthProgress([&](std::size_t done, std::size_t total) { return progress(done / passShare, total); });
        const BatchRunEnd end = runBatches(
            plan,
            [&](unsigned worker, std::uint32_t first, unsigned count) {
                if (!searches[worker]) {
                    searches[worker] = std::make_unique<MultiSourceSearch>(graph);
                    sinks[worker] = std::make_unique<ReachedSink>();
                }
                ReachedSink &sink = *sinks[worker];
                sink.begin(count);
                searches[worker]->run(first, count, sink);
                // The sink's lists must be recorded here, before this worker's next batch clears
                // them.
                for (unsigned b = 0; b < count; ++b)
                    builder.record(first + b, sink.reachedBy(b));
            },
            depthPass);
        if (end == BatchRunEnd::Stopped)
            return {};
        if (onePath) {
            const DepthProgress choicePass =
                !progress ? DepthProgress{} : DepthProgress([&](std::size_t done, std::size_t total) {
                    // Continues where the depth pass ended: with 1000 items, done = 0 reports 200,
                    // done = 500 reports 600 and done = 1000 reports 1000.
                    return progress((total + (passShare - 1) * done) / passShare, total);
                });
            const std::vector<std::int64_t> counts = onePathChoice(static_cast<int>(graph.lineCount), junctions,
                                                                   builder.radii(), options.engine, choicePass);
            // An empty result means a stop only when there are lines; a map without lines has no
            // counts to return and goes on to its table.
            if (graph.lineCount != 0 && counts.empty())
                return {}; // stopped
            const std::size_t slots = builder.radii().size();
            builder.recordChoice([&](std::uint32_t item, std::size_t r) {
                // These counts are already in the caller's numbering, so the item is used
                // directly, unlike the shared-ties totals above.
                return static_cast<double>(counts[std::size_t{item} * slots + r]);
            });
        }
    }
    return builder.table(lines);
}

} // namespace

// The lines themselves serve only for the length column; all connections come from the junctions.
MeasureTable axialMeasures(std::span<const PreciseLine> lines, std::span<const Junction> junctions,
                           const MeasureOptions &options, const DepthProgress &progress)
{
    const DepthGraph graph = axialDepthGraph(static_cast<int>(lines.size()), junctions, options.engine.placeOrderFrom);
    return measures(graph, lines, junctions, options, progress);
}

// Passes no lines, as a junction has no length to report.
MeasureTable junctionMeasures(int lineCount, std::span<const Junction> junctions, const MeasureOptions &options,
                              const DepthProgress &progress)
{
    const DepthGraph graph = junctionDepthGraph(lineCount, junctions, options.engine.placeOrderFrom);
    return measures(graph, {}, junctions, options, progress);
}

// Reads a comma-separated list such as "n, 3, 5", which gives {3, 5}; "n" alone gives an empty
// list and succeeds. The output changes only on success. Order and repeats are kept, since
// radiusSlots tidies them later.
bool parseRadii(std::string_view text, std::vector<int> &radii)
{
    std::vector<int> found;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        std::string_view part =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        if (part == "n" || part == "N") {
            // radius n is always there
        } else {
            int value = 0;
            const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
            // Rejects an empty part, as in "3,,5" or an empty text, trailing characters as in
            // "3x", numbers too large for int, and anything below 1.
            if (part.empty() || error != std::errc() || end != part.data() + part.size() || value < 1)
                return false;
            found.push_back(value);
        }
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    radii = std::move(found);
    return true;
}

} // namespace vesk
