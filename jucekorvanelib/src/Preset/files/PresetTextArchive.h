#pragma once
// Both text archives of presets and plug-in states.

#include "Preset/files/PresetTextIArchive.h"
#include "Preset/files/PresetTextOArchive.h"
