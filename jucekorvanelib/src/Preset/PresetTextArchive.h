#pragma once
// Both text archives of presets and plug-in states.

#include "Preset/PresetTextIArchive.h"
#include "Preset/PresetTextOArchive.h"
