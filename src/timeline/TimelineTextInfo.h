#pragma once
// The texts of a text or subtitle item: TTextInfo and TArrTextInfo are shared records (core).
#include "core/UIStructAndFunction.h"
