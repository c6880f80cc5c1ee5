#pragma once
#include <Qt>

// Extra item-model roles shared by the dataset model and the grid widgets.
enum DataRole {
    FieldNameRole = Qt::UserRole + 1,   // headerData(section, Horizontal): the field name of a column
    ExactValueRole = Qt::UserRole + 2,  // data(): the raw value (numeric as exact text)
};
