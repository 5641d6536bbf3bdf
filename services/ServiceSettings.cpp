/*
 * Loads the settings lazily into one process-wide optional, from the data file first and the
 * environment second. An empty optional means "not read yet", which is how Reset brings about a
 * new read.
 */
#include "services/ServiceSettings.h"

#include <cstdlib>
#include <optional>

#include "engine/Json.h"
#include "engine/Log.h"
#include "scene/GameData.h"

namespace velmora {

namespace {

std::optional<ServiceSettings>& Current() {
  static std::optional<ServiceSettings> settings;
  return settings;
}

ServiceSettings Read() {
  ServiceSettings out;
  engine::Json file;
  std::string error;
  const std::string path = DataFile("services.json");
  // The chain stops at the first failure, so error describes that one.
  if (!engine::LoadJsonFile(path, file, error) ||
      !engine::ReadField(file, "feedbackEmail", out.feedbackEmail, error, path) ||
      !engine::ReadField(file, "documentDatabaseUri", out.documentDatabaseUri, error, path)) {
    engine::Debug::LogError("Settings: " + error + "; the feedback address and the document database are unset");
    // Drops an address already read when the second field fails, so the file counts as a whole or
    // not at all.
    out = ServiceSettings{};
  }
  // Applied after the file, so a variable works even when the file could not be read; an empty
  // variable is ignored.
  if (const char* mail = std::getenv("VELMORA_FEEDBACK_EMAIL"); mail && *mail) out.feedbackEmail = mail;
  if (const char* uri = std::getenv("VELMORA_DOCUMENT_DB"); uri && *uri) out.documentDatabaseUri = uri;
  return out;
}

}  // namespace

// The reference points into the optional: do not keep it across Reset, and expect Override to
// change what it shows.
const ServiceSettings& ServiceSettings::Get() {
  if (!Current()) Current() = Read();
  return *Current();
}

// Replaces both fields as given; the environment is not consulted again.
void ServiceSettings::Override(const ServiceSettings& settings) { Current() = settings; }

void ServiceSettings::Reset() { Current().reset(); }

}  // namespace velmora
