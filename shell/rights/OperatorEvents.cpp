/*
 * Makes the shared OperatorEvents object on first use and keeps it.
 */
#include "shell/rights/OperatorEvents.h"

OperatorEvents* OperatorEvents::Instance()
{
    static OperatorEvents* instance = new OperatorEvents;
    return instance;
}
