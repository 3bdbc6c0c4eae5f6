#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

namespace vesk {

// The batch tool's progress line on standard error: "vesk-cli: axial depths  45%
// (4500 of 10000 lines)". Nothing is shown until the run has taken `delay` seconds,
// so short runs stay silent. On a terminal the line is rewritten in place (carriage
// return) whenever the percentage changes; elsewhere one plain line is written per
// tenth, so a log file stays short. Writing errors are ignored: progress is a courtesy.
class ProgressLine
{
public:
    using Clock = std::function<double()>; // seconds, from any fixed origin

    ProgressLine(std::FILE *out, bool terminal, std::string stage, std::string items, double delay = 1.0,
                 Clock clock = {});

    void update(std::size_t done, std::size_t total);
    // Ends the line on a terminal when anything was shown; call once the stage is over.
    void finish();

private:
    void show(std::size_t done, std::size_t total, int percent);

    std::FILE *m_out;
    bool m_terminal;
    std::string m_stage;
    std::string m_items;
    double m_delay;
    Clock m_clock;
    double m_start;
    int m_lastPercent = -1;
    bool m_shown = false;
};

} // namespace vesk
