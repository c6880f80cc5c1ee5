// yy_testcluster start|stop DIR: the test run's PostgreSQL cluster.
#include "tests/harness/TestCluster.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != QLatin1String("start") && args[1] != QLatin1String("stop"))) {
        std::fprintf(stderr, "usage: yy_testcluster start|stop DIR\n");
        return 2;
    }
    if (args[1] == QLatin1String("stop")) return yytest::TestCluster::Stop(args[2]) ? 0 : 1;
    QString error;
    if (!yytest::TestCluster::Start(args[2], &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("test cluster running in %s\n", qPrintable(args[2]));
    return 0;
}
