#pragma once
// An account set belongs to the set owner role (ServerConnection::SetOwnerRole): the database
// and every object in it. Sets made by older versions belong to the administrator; the start-up
// moves them once to the role.

#include "core/server/ServerConnection.h"

#include <QString>
#include <QStringList>

namespace SetOwnership {

// Gives the database `database` and every object in it that another role owns to `role`,
// logged in as the administrator `admin`, in one transaction (a crash part-way leaves the set as
// it was, and the next start does it again; a set that belongs to the role already is left
// alone). Event triggers (which only a superuser can make, and which would fire on the
// administrator's commands) are dropped first, while triggers cannot fire. Objects of
// extensions keep their owner. Returns how many objects changed owner, -1 on error (in *error);
// `done` receives one line for each event trigger dropped.
int MoveToOwner(const ServerParams& admin, const QString& database, const QString& role, QString* error = nullptr,
                QStringList* done = nullptr);

} // namespace SetOwnership
