#pragma once
// A program home after its first start, made once per test run and copied for every test that
// begins from one. The first start (initdb, the first start of the server, the registry and the
// demo set) is the slow part of many start-up tests whose subject is a later start; those begin
// from a copy instead, while the tests of the first start itself still make one from nothing.
//
// The template lives under the test run's cluster folder ($YY_TEST_CLUSTER, made anew by each
// run's fixture; beside the cluster's files when those are in memory), so each run makes its own from the program as built. A test program run by hand
// without that variable keeps one in a folder of its own process, removed at exit. Test
// processes that run side by side take turns through a lock file: the first one makes the
// template under a temporary name and renames it into place once whole; the others wait for the
// lock and copy what it made.

#include <QString>

#include <functional>

namespace yytest {

// Makes a first-started home in the empty folder `dir` and leaves its server stopped cleanly;
// false with `error` set when it could not.
using HomeMaker = std::function<bool(const QString& dir, QString* error)>;

// Copies the template home `kind` (made by `make` when this run has none yet) into the folder
// `dest`, which exists. The copy keeps owners and modes (the cluster belongs to the server's
// user); a template whose cluster was not stopped cleanly (postmaster.pid present) is refused.
bool CopyFirstStartedHome(const QString& kind, const HomeMaker& make, const QString& dest, QString* error);

// The name pattern (for QTemporaryDir) of a test's own program home: in the machine's memory file
// system where it has room to spare, else in the temporary folder. A home's private server writes
// and syncs its cluster (initdb, every database made or dropped, each checkpoint): on a disk shared
// by the whole test run that waiting is most of such a test's time, and nothing the test checks.
QString OwnHomePattern();

} // namespace yytest
