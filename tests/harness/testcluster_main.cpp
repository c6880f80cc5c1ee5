// yy_testcluster start|stop DIR [--in-memory]: the test run's PostgreSQL cluster; --in-memory keeps
// its files in memory where the machine has room there (the suite's cluster).
#include "tests/harness/TestCluster.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool inMemory = args.size() == 4 && args[3] == QLatin1String("--in-memory");
    if ((args.size() != 3 && !inMemory) || (args[1] != QLatin1String("start") && args[1] != QLatin1String("stop"))) {
        std::fprintf(stderr, "usage: yy_testcluster start|stop DIR [--in-memory]\n");
        return 2;
    }
    if (args[1] == QLatin1String("stop")) return yytest::TestCluster::Stop(args[2]) ? 0 : 1;
    QString error;
    if (!yytest::TestCluster::Start(args[2], &error,
                                    inMemory ? yytest::TestCluster::Place::MemoryWhereThereIsRoom
                                             : yytest::TestCluster::Place::Disk)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("test cluster running in %s\n", qPrintable(args[2]));
    return 0;
}
