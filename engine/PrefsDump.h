#pragma once

#include "engine/Json.h"
#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"

namespace engine {

// What PreferencesStore::Dump() returns: the JSON, wrapped so that Prefs.h can name it without the JSON
// library.
struct PrefsDump {
  Json json;
};

}  // namespace engine
