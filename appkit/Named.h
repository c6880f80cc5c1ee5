#pragma once
// A widget given its object name as it is made, for the windows that build their controls in one
// expression: named(new QLabel(parent), "Label1").

#include <QLatin1String>

template <typename W> W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}
