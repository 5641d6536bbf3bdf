#pragma once
// The two settings that name outside services for the console's neighbours: the feedback address and
// the document database's connection string. Read once, at first use, from assets/data/services.json;
// the environment variables VELMORA_FEEDBACK_EMAIL and VELMORA_DOCUMENT_DB override the file, so a
// build's secret never has to sit in the repository.
#include <string>

namespace velmora {

struct ServiceSettings {
  std::string feedbackEmail;
  std::string documentDatabaseUri;

  static const ServiceSettings& Get();
  // Tests and tools replace what was read; Reset reads again at the next Get.
  static void Override(const ServiceSettings& settings);
  static void Reset();
};

}  // namespace velmora
