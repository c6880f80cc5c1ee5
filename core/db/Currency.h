#pragma once
// The money type of the data layer; it lives in platform/ so that widgets can sum exactly too.
#include "platform/Currency.h"
