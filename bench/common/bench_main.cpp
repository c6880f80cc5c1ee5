// Entry of every benchmark: a QApplication on the offscreen platform, then Google Benchmark; on a
// shared cluster the databases the run made are dropped at the end.
#include "bench/common/ShopScale.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    yybench::DropOwnDatabases();
    return 0;
}
