// yy_benchtable TARGETS RESULTS [--check]: the table of every row of the targets file against the
// results folder (bench_<program>.json from --benchmark_out, and bench_<program>.load holding the
// machine's load when the program started). With --check the exit status is 1 when a row failed or
// is missing.
#include "BenchTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool check = args.removeAll(QStringLiteral("--check")) > 0;
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: yy_benchtable TARGETS RESULTS [--check]\n");
        return 2;
    }
    QFile targetsFile(args[0]);
    if (!targetsFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "yy_benchtable: cannot read %s\n", qPrintable(args[0]));
        return 2;
    }
    QStringList errors;
    const auto targets = benchtable::ReadTargets(QString::fromUtf8(targetsFile.readAll()), &errors);
    for (const QString& e : errors) std::fprintf(stderr, "yy_benchtable: %s: %s\n", qPrintable(args[0]), qPrintable(e));

    QMap<QString, QVector<benchtable::Result>> results;
    const QDir dir(args[1]);
    for (const QString& file : dir.entryList({QStringLiteral("bench_*.json")}, QDir::Files, QDir::Name)) {
        const QString program = file.mid(6, file.size() - 6 - 5);
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly) || f.size() == 0) continue; // a program that died before writing
        QString error;
        auto list = benchtable::ReadResults(f.readAll(), &error);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "yy_benchtable: %s: %s\n", qPrintable(file), qPrintable(error));
            continue;
        }
        QFile loadFile(dir.filePath(QStringLiteral("bench_%1.load").arg(program)));
        if (loadFile.open(QIODevice::ReadOnly)) {
            bool ok = false;
            const double load = QString::fromLatin1(loadFile.readAll()).section(QLatin1Char(' '), 0, 0).toDouble(&ok);
            if (ok)
                for (auto& r : list) r.load = load;
        }
        results.insert(program, list);
    }
    const auto rows = benchtable::Join(targets, results);
    std::fputs(benchtable::Format(rows).toUtf8().constData(), stdout);
    if (!check) return 0;
    for (const auto& r : rows)
        if (r.outcome != benchtable::Outcome::Pass) return 1;
    return 0;
}
