// Every test run keeps the files of local services (analytics log and the like) in a folder of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/Application.h"

namespace {

class DataFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-tests-XXXXXX";
    if (char* dir = mkdtemp(pattern)) engine::Application::SetDataPath(dir);
  }
};

const auto* const kDataFolder = ::testing::AddGlobalTestEnvironment(new DataFolder);

}  // namespace
