// velmora-sim plays against the database its settings name, as the window does: the game's writes and
// the script's remote-set / remote-get all reach the same Redis server, and nothing the embedded tree.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "app/SimDriver.h"
#include "engine/Json.h"
#include "engine/services/RealtimeDatabase.h"
#include "tests/redis/RedisProcess.h"

namespace velmora {
namespace {

using redistest::Outside;
using redistest::OwnServer;

// A data folder of the test's own whose settings name the server at port.
struct DataFolder {
  // mkdtemp replaces the X's in the buffer it is given, so the pattern has to be a mutable string,
  // and path takes its value only after the call has succeeded.
  explicit DataFolder(int port) {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-simredis-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
    std::ofstream(path / "settings.json") << R"({"databaseServer": "redis://127.0.0.1:)" << port << "\"}";
  }
  ~DataFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the whole test program.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

TEST(SimOnRedis, ScriptsAndTheGameUseTheConfiguredServer) {
  OwnServer server;
  if (!server.Available()) GTEST_SKIP() << "redis-server is not installed";
  ASSERT_TRUE(server.Start());
  DataFolder data(server.Port());
  const std::filesystem::path& folder = data.path;

  std::ostringstream out, err;
  {
    // The driver lives in its own block, so it is destroyed before the output and the database are
    // examined.
    sim::SimDriver driver(out, err);
    std::string error;
    // The prefs path is all the driver is told about the folder; settings.json has to be found
    // from it.
    ASSERT_TRUE(driver.OpenPrefs((folder / "prefs.sqlite").string(), error)) << error;
    // The login is set before start, so the game's own score is expected under scores/sam. The
    // taps form three pairs, 0 to 2, 1 to 2 and 1 to 0, which is where "steps":3 comes from.
    // remote-set prints nothing, so the three remote-get commands account for the three lines read
    // below.
    std::istringstream script(
        "remote-set scores/kim {\"userName\":\"kim\",\"steps\":5,\"passedLVLs\":2}\n"
        "remote-get scores/kim\n"
        "prefs-set login string sam\nstart\n"
        "tap-bottle 0\ntap-bottle 2\nadvance 1\ntap-bottle 1\ntap-bottle 2\nadvance 1\ntap-bottle 1\n"
        "tap-bottle 0\nadvance 3\npress NextLevelButton\n"
        "remote-get scores/sam\nremote-get scores/nobody\n");
    ASSERT_EQ(driver.Run(script), 0) << err.str();
  }
  std::istringstream lines(out.str());
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, R"({"userName":"kim","steps":5,"passedLVLs":2})");
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, R"({"userName":"sam","steps":3,"passedLVLs":1})");
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "null");

  // A connection separate from the driver's proves that the values are on the server. The path
  // scores/kim is stored as field kim of the hash scores.
  Outside outside(server.Port(), 0);
  ASSERT_TRUE(outside.Ok());
  EXPECT_EQ(outside.Command({"HGET", "scores", "kim"}), R"({"userName":"kim","steps":5,"passedLVLs":2})");
  EXPECT_EQ(outside.Command({"HGET", "scores", "sam"}), R"({"userName":"sam","steps":3,"passedLVLs":1})");
  EXPECT_FALSE(std::filesystem::exists(folder / "realtime.sqlite")) << "the embedded tree is not used";
}

TEST(SimOnRedis, RemoteGetOfAServerThatIsGoneIsAClearError) {
  OwnServer server;  // never started: nothing listens on its port
  if (!server.Available()) GTEST_SKIP() << "redis-server is not installed";
  DataFolder data(server.Port());
  const std::filesystem::path& folder = data.path;
  std::ostringstream out, err;
  sim::SimDriver driver(out, err);
  std::string error;
  // Opening the prefs must succeed even with no server there; the failure belongs to the first
  // command that needs the database.
  ASSERT_TRUE(driver.OpenPrefs((folder / "prefs.sqlite").string(), error)) << error;
  std::istringstream script("remote-get adtype\n");
  EXPECT_EQ(driver.Run(script), 2);
  EXPECT_NE(err.str().find("error: line 1: remote-get: the Redis server"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace velmora
