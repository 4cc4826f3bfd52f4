#pragma once
// The style lookup of layout nodes lives with the layout builder's helpers.

#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/SShared.h"
