#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace vesk {

// What a progress report answers: go on, or stop the run as soon as the batches
// already begun are done.
enum class ProgressAnswer { GoOn, Stop };

// Called now and then with the number of sources done and the total; may be empty.
// It is always called on the thread that started the analysis, so a window may
// update its progress bar from it; the last call of a finished run reports
// done == total. A callable that returns nothing always goes on; one that returns
// a ProgressAnswer may stop the run (the engine then says it stopped, see
// depth_engine.h).
class DepthProgress
{
public:
    using Report = std::function<ProgressAnswer(std::size_t done, std::size_t total)>;

    DepthProgress() = default;

    template <class F>
    requires std::invocable<F &, std::size_t, std::size_t> &&(!std::same_as<std::decay_t<F>, DepthProgress>)
        DepthProgress(F report) // NOLINT(google-explicit-constructor): any callable is a report
    {
        // An empty std::function stays an empty report.
        if constexpr (requires { typename F::result_type; }) {
            if (!report)
                return;
        }
        if constexpr (std::same_as<std::invoke_result_t<F &, std::size_t, std::size_t>, ProgressAnswer>) {
            m_report = std::move(report);
        } else {
            m_report = [report = std::move(report)](std::size_t done, std::size_t total) mutable {
                report(done, total);
                return ProgressAnswer::GoOn;
            };
        }
    }

    explicit operator bool() const { return static_cast<bool>(m_report); }

    // Empty: always go on.
    ProgressAnswer operator()(std::size_t done, std::size_t total) const
    {
        return m_report ? m_report(done, total) : ProgressAnswer::GoOn;
    }

private:
    Report m_report;
};

} // namespace vesk
