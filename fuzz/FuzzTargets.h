// Every parser of stored or outside data, one line each; the build makes a fuzz target of every line.
//   VELMORA_FUZZ_TEXT(name, Record, parse)  parse(text, record, error) on the input as a string
//   VELMORA_FUZZ_FILE(name, Record, load)   load(path, record, error) on the input written to a file
//   VELMORA_FUZZ_CUSTOM(name, function)     function(data, size), for inputs that need a set-up
// The name names the target (velmora_fuzz_<name>) and its corpus (fuzz/corpus/<name>/).
#include "engine/Json.h"
#include "engine/services/RealtimeDatabase.h"
#include "fuzz/FuzzSupport.h"
#include "presentation/Catalogues.h"
#include "presentation/MotionSettings.h"
#include "progression/RacesShopData.h"
#include "scene/GameData.h"
#include "server/Api.h"

VELMORA_FUZZ_CUSTOM(sim_script, velmora::fuzz::RunSimScript)
VELMORA_FUZZ_FILE(palette, std::vector<velmora::PaletteEntry>, velmora::LoadPalette)
VELMORA_FUZZ_FILE(board, velmora::BoardData, velmora::LoadBoardData)
VELMORA_FUZZ_FILE(motion, velmora::MotionSettings, velmora::LoadMotionSettings)
VELMORA_FUZZ_FILE(catalogues, velmora::Catalogues, velmora::LoadCatalogues)
VELMORA_FUZZ_TEXT(race_json, velmora::RacesShopData, velmora::RacesShopData::FromJson)
VELMORA_FUZZ_TEXT(realtime_json, engine::Json, engine::RealtimeDatabase::ParseOutsideJson)
VELMORA_FUZZ_CUSTOM(settings, velmora::fuzz::LoadSettingsFile)
VELMORA_FUZZ_CUSTOM(server_request, velmora::server::FuzzRequestBytes)
