// The online service's client without a wire: requests taken from Next, answers made up, times chosen.
// The same logic runs behind libcurl and behind the browser's fetch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/ServiceClient.h"

namespace {

using engine::ServiceAnswer;
using engine::ServiceClient;
using engine::ServiceRequest;
namespace service = engine::service;

ServiceClient Client() {
  engine::DatabaseAddress address;
  address.kind = engine::DatabaseAddress::Kind::Http;
  address.host = "127.0.0.1";
  address.port = 8080;
  return ServiceClient(address, engine::ServiceOptions());
}

ServiceAnswer Status(long status, std::string body = "null") {
  ServiceAnswer answer;
  answer.reached = true;
  answer.status = status;
  answer.body = std::move(body);
  return answer;
}

ServiceAnswer Refused() {
  ServiceAnswer answer;
  answer.error = "Couldn't connect to server";
  return answer;
}

int Warnings(const std::vector<service::Outcome>& outcomes, const std::string& part) {
  int n = 0;
  for (const auto& o : outcomes)
    if (auto* line = std::get_if<service::LogLine>(&o))
      n += line->level == engine::LogLevel::Warning && line->text.find(part) != std::string::npos;
  return n;
}

TEST(ServiceClient, UrlsEscapeKeysAndTheTokenStaysOutOfThem) {
  ServiceClient client = Client();
  client.Read(1, {"scores", "sam smith/é"});
  client.Leaderboard(2, 500, "a&b");
  client.Write({"scores", "sam"}, R"({"userName":"sam","steps":1,"passedLVLs":1})", "secret");
  ServiceRequest r;
  ASSERT_TRUE(client.Next(10, r));
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.url, "http://127.0.0.1:8080/v1/data/scores/sam%20smith%2F%C3%A9");
  EXPECT_FALSE(client.Next(10, r)) << "one request at a time";
  client.Done(Status(200), 10);
  ASSERT_TRUE(client.Next(10, r));
  EXPECT_EQ(r.url, "http://127.0.0.1:8080/v1/leaderboard?count=100&login=a%26b");
  client.Done(Status(200, R"({"top":[],"own":null,"total":0})"), 10);
  ASSERT_TRUE(client.Next(10, r));
  EXPECT_EQ(r.method, "PUT");
  EXPECT_EQ(r.token, "secret");
  EXPECT_EQ(r.url.find("secret"), std::string::npos);
}

TEST(ServiceClient, ClaimTokenIsKeptAndShownOnTheNextWriteOfThatLogin) {
  ServiceClient client = Client();
  const std::string token(64, 'a');
  client.Write({"scores", "sam"}, "{}", "");
  ServiceRequest r;
  ASSERT_TRUE(client.Next(1, r));
  EXPECT_TRUE(r.token.empty());
  client.Done(Status(201, R"({"written":true,"token":")" + token + "\"}"), 1);
  bool issued = false;
  for (const auto& o : client.TakeOutcomes())
    if (auto* t = std::get_if<service::TokenIssued>(&o)) issued = t->login == "sam" && t->token == token;
  EXPECT_TRUE(issued);
  client.Write({"scores", "sam"}, "{}", "");
  ASSERT_TRUE(client.Next(2, r));
  EXPECT_EQ(r.token, token);
}

// An outage: one warning however long, reads within the delay fail without a request, the delay doubles
// to its cap, the latest unacknowledged value of a record is sent again once the service answers, and a
// write refused for its token is one warning and never sent again.
TEST(ServiceClient, OutageIsOneWarningWithDoublingRetryAndTheUnsentRecordGoesAgain) {
  ServiceClient client = Client();
  ServiceRequest r;
  client.Write({"scores", "sam"}, "1", "");
  ASSERT_TRUE(client.Next(100, r));
  client.Done(Refused(), 100);
  EXPECT_DOUBLE_EQ(client.RetryAt(), 100.25);
  client.Read(7, {"adtype"});
  client.Write({"scores", "sam"}, "2", "");  // newer than the one that failed
  EXPECT_FALSE(client.Next(100.1, r)) << "nothing goes out within the delay";
  double now = 100.25;
  const double expected[] = {0.5, 1, 2, 2};
  for (double delay : expected) {
    ASSERT_TRUE(client.Next(now, r));
    EXPECT_EQ(r.body, "2");
    client.Done(Status(503), now);
    EXPECT_DOUBLE_EQ(client.RetryAt(), now + delay);
    now += delay;
  }
  std::vector<service::Outcome> outcomes = client.TakeOutcomes();
  EXPECT_EQ(Warnings(outcomes, "cannot reach"), 1);
  bool readFailed = false;
  for (const auto& o : outcomes)
    if (auto* d = std::get_if<service::ReadDone>(&o)) readFailed = d->id == 7 && !d->ok;
  EXPECT_TRUE(readFailed);

  ASSERT_TRUE(client.Next(now, r));
  client.Done(Status(200, R"({"written":true})"), now);
  EXPECT_EQ(client.RetryAt(), 0) << "acknowledged: nothing left to send";
  EXPECT_FALSE(client.Next(now + 5, r));

  client.Write({"scores", "eve"}, "3", "wrong");
  ASSERT_TRUE(client.Next(now + 5, r));
  client.Done(Status(403, R"({"error":"the token does not fit"})"), now + 5);
  client.Write({"scores", "eve"}, "4", "wrong");
  ASSERT_TRUE(client.Next(now + 6, r));
  client.Done(Status(401), now + 6);
  EXPECT_FALSE(client.Next(now + 10, r)) << "a refused write is not sent again";
  outcomes = client.TakeOutcomes();
  EXPECT_EQ(Warnings(outcomes, "refused to write"), 1);
  EXPECT_EQ(Warnings(outcomes, "cannot reach") + Warnings(outcomes, "lost"), 0);
}

TEST(ServiceClient, EventStreamTakesDataLinesAcrossChunksAndRefusesAnOverlongEvent) {
  ServiceClient client = Client();
  const std::string stream = ": still here\n\ndata: \"sec";
  EXPECT_TRUE(client.StreamBytes(stream.data(), stream.size()));
  EXPECT_TRUE(client.StreamBytes("ond\"\n\ndata: 3\n\n", 15));
  client.StreamEvent("{not json");
  std::vector<std::string> seen;
  for (const auto& o : client.TakeOutcomes())
    if (auto* v = std::get_if<service::ValueSeen>(&o)) seen.push_back(v->snapshot.ValueText());
  EXPECT_EQ(seen, (std::vector<std::string>{"second", "3"}));
  const std::string huge = "data: \"" + std::string(4000, 'x');
  EXPECT_FALSE(client.StreamBytes(huge.data(), huge.size()));
  EXPECT_DOUBLE_EQ(client.StreamEnded(0.1), 0.25);
  EXPECT_DOUBLE_EQ(client.StreamEnded(0.1), 0.5);
  EXPECT_DOUBLE_EQ(client.StreamEnded(60), 0.25) << "a stream that ran a while starts the delay again";
}

}  // namespace
