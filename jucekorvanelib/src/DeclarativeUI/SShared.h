#pragma once
// The state shared by everything built for one GUI (declared with the layout builder).

#include "DeclarativeUI/Builder/SShared.h"
