#pragma once
// The time this thread has spent in the database statements of the query class (kept in
// TMyADOQuery.cpp): sending each one, the server's work and reading the rows into the query (Open,
// ExecSQL, FetchMore), added up since the thread started. What a window does around its statements
// is the time of the whole action less the difference of this clock over it: the statements are
// timed inside the action, on the same clock, so that figure can never come out below zero.
//
//     const qint64 before = StatementClock::Nanoseconds();
//     ... the action ...
//     const qint64 statements = StatementClock::Nanoseconds() - before;

#include <QtGlobal>

namespace StatementClock {

// Nanoseconds spent in statements on this thread so far (a statement still running counts from
// when it ends).
qint64 Nanoseconds();

// Times one statement for as long as it lives; one inside another (a page read by an Open) is
// counted once, with the outer one.
class Timed {
public:
    Timed();
    ~Timed();
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;
};

} // namespace StatementClock
