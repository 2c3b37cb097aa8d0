#pragma once
#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>

// The main function of a benchmark that needs the window: an application object on the offscreen
// platform (unless another is asked for), the benchmarks, and `before_exit` (which ends the
// fixtures that hold widgets) while the application object still exists.
inline int run_offscreen_benchmarks(int argc, char** argv, const std::function<void()>& before_exit) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    before_exit();
    return 0;
}
