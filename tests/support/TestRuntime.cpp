#include "tests/support/TestRuntime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/Log.h"
#include "engine/LogSinks.h"

namespace velmora::test {

namespace {

std::string& Folder() {
  static std::string folder = ".";
  return folder;
}

std::unique_ptr<engine::RuntimeScope>& TestScope() {
  static std::unique_ptr<engine::RuntimeScope> scope;
  return scope;
}

class DataFolderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-tests-XXXXXX";
    if (char* dir = mkdtemp(pattern)) Folder() = dir;
  }
};

// Opens a runtime before each test's fixture is made and closes it after the fixture is gone.
class RuntimePerTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    TestScope() = std::make_unique<engine::RuntimeScope>(Options());
  }
  // A scene object still alive when its runtime ends would outlive its handles: the runtime says so, and
  // the test program fails on it.
  void OnTestEnd(const ::testing::TestInfo& test) override {
    engine::MemoryLogSink log;
    engine::Debug::AddSink(&log);
    TestScope().reset();
    engine::Debug::RemoveSink(&log);
    if (log.Contains(engine::LogLevel::Warning, "outlive their runtime")) {
      ADD_FAILURE() << test.test_suite_name() << "." << test.name()
                    << " left scene objects alive past the end of its runtime";
    }
  }
};

const bool kInstalled = [] {
  ::testing::AddGlobalTestEnvironment(new DataFolderEnvironment);
  ::testing::UnitTest::GetInstance()->listeners().Append(new RuntimePerTest);
  return true;
}();

}  // namespace

void Relaunch() {
  std::unique_ptr<engine::RuntimeScope>& scope = TestScope();
  if (!scope || &engine::Runtime::Current() != &scope->runtime()) {
    ADD_FAILURE() << "Relaunch: the test's own runtime is not the current one";
    return;
  }
  scope.reset();
  scope = std::make_unique<engine::RuntimeScope>(Options());
}

const std::string& DataFolder() {
  return Folder();
}

engine::RuntimeOptions Options(engine::RuntimeOptions options) {
  if (options.dataFolder.empty()) options.dataFolder = Folder();
  return options;
}

}  // namespace velmora::test
