#include "core/dm/DataChange.h"

DataChanges& DataChanges::Instance()
{
    static DataChanges* changes = new DataChanges; // lives as long as the process
    return *changes;
}

void AnnounceDataChange(DataKind kind, const QString& id)
{
    Q_EMIT DataChanges::Instance().Changed(kind, id);
}
