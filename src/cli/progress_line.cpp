/*
 * Throttles progress reports into few writes. Each update is reduced to a whole percentage and
 * dropped if that is already shown, if the delay has not passed, or if a log would gain no new
 * tenth. What passes is printed and remembered for the next comparison.
 */
#include "progress_line.h"

#include <chrono>

namespace vesk {
namespace {

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// m_start is read through m_clock, so m_clock must stay declared before it in the class.
ProgressLine::ProgressLine(std::FILE *out, bool terminal, std::string stage, std::string items, double delay,
                           Clock clock)
    : m_out(out)
    , m_terminal(terminal)
    , m_stage(std::move(stage))
    , m_items(std::move(items))
    , m_delay(delay)
    , m_clock(clock ? std::move(clock) : Clock(steadySeconds))
    , m_start(m_clock())
{
}

void ProgressLine::update(std::size_t done, std::size_t total)
{
    if (total == 0 || done > total)
        return;
    // Rounds down, so 100 appears only when done equals total: 9999 of 10000 gives 99.
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == m_lastPercent)
        return;
    if (!m_shown && m_clock() - m_start < m_delay)
        return;
    // Off a terminal only every tenth, and the end, earn a line of their own.
    if (!m_terminal && m_shown && percent / 10 == m_lastPercent / 10 && done != total)
        return;
    show(done, total, percent);
}

void ProgressLine::show(std::size_t done, std::size_t total, int percent)
{
    m_lastPercent = percent;
    m_shown = true;
    std::fprintf(m_out, "%svesk-cli: %s %3d%% (%zu of %zu %s)%s", m_terminal ? "\r" : "", m_stage.c_str(), percent,
                 done, total, m_items.c_str(), m_terminal ? "" : "\n");
    std::fflush(m_out);
}

void ProgressLine::finish()
{
    if (m_shown && m_terminal) {
        std::fputc('\n', m_out);
        std::fflush(m_out);
    }
    // Cleared so that a second finish adds no second newline.
    m_shown = false;
    m_lastPercent = -1;
}

} // namespace vesk
