#pragma once
// What the shared-services part of the data module (TDM, core/dm/TDM.h) needs to be declared.

#include "core/db/Currency.h"
#include "core/dm/CategoryTree.h"
#include "core/dm/Conversions.h"
#include "core/dm/TDMDataset.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QStandardItem;
