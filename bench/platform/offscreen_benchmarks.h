#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>

namespace vesk::bench {

// The main of a benchmark that drives real windows: they draw offscreen unless
// QT_QPA_PLATFORM names another platform. atEnd runs after the benchmarks and
// before the application goes, for windows that must close first.
inline int runOffscreenBenchmarks(int argc, char **argv, const std::function<void()> &atEnd = {})
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (atEnd)
        atEnd();
    return 0;
}

} // namespace vesk::bench
