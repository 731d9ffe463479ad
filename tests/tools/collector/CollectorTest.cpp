#include "tests/tools/collector/CollectorTest.h"

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/StalledErrors.h"

namespace qel::collector {

using namespace testing;

TEST_F(CollectorTest, StoresPackagesAndExplainsRefusalsWithoutLoggingSecrets) {
  expectTranscript("collector/requests.txt");
  collector_.terminate();
  EXPECT_EQ(collector_.join(), 0);
  const std::string log = collector_.errors();
  EXPECT_THAT(log, HasSubstr("204: events 1, environments 0, refused texts 1, "));
  EXPECT_THAT(log, HasSubstr("503: cannot use the store " + store_.string() + ": disk full"));
  for (const char* const secret : {"canary", "sesame", "mallory", "ada", "b3Blbj"}) {
    EXPECT_THAT(log, Not(HasSubstr(secret)));
  }
}

TEST_F(CollectorTest, FinishesARequestUnderWayWhenItIsStopped) {
  auto idle = newClient(port_);
  idle.set_keep_alive(true);
  EXPECT_EQ(statusOf(idle.Post(path, R"({"version": "3.1", "events": [{}]})", json)), 204);

  ASSERT_EQ(mkfifo(file("body").c_str(), S_IRWXU), 0);
  test::Process upload("sh -c 'exec openssl s_client -quiet -connect $SERVER <$DIR/body'");
  std::ofstream body(file("body"));
  body << "POST " + path +
              " HTTP/1.1\r\nHost: x\r\nAuthorization: Basic YWRhOm9wZW46c2VzYW1l\r\n"
              "Content-Type: application/json\r\nContent-Length: 1000000\r\n"
              "Expect: 100-continue\r\n\r\n"
       << std::flush;
  ASSERT_EQ(upload.readUntil('\n'), "HTTP/1.1 100 Continue\r");
  collector_.terminate();
  ASSERT_THAT(collector_.errorsWith("cut: the server stops"), HasSubstr("cut: the server stops"));
  body << std::string(1'000'000, 'x') << std::flush;
  EXPECT_THAT(upload.readUntil(EOF), HasSubstr("HTTP/1.1 204 "));
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(collector_.join(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5))
      << "an idle client held it up";
  EXPECT_THAT(stored("length(text) FROM refused"), ElementsAre("1000000"));
}

TEST_F(CollectorTest, SaysWhyItCannotBegin) { expectTranscript("collector/options.txt"); }

TEST_F(CollectorTest, AcceptsOnlyUsersWithTheirSecrets) { expectTranscript("collector/users.txt"); }

TEST_F(CollectorTest, ShowsItsStoreToReaders) {
  forOwnerAlone(test::write(file("readers"), "rita:open\n"));
  test::Process collector(command_ + " --admin=127.0.0.1:0 --readers=$DIR/readers");
  setenv("SERVER", ("localhost:" + std::to_string(portOf(collector))).c_str(), 1);
  setenv("PAGE",
         ("localhost" + collector.readUntil('\n').substr(strlen("admin on 127.0.0.1"))).c_str(), 1);
  setenv("COLLECTOR", std::to_string(collector.id()).c_str(), 1);
  expectTranscript("collector/page.txt");
}

TEST_F(CollectorTest, ErasesWhatAnInstallationOrAUserSent) {
  expectTranscript("collector/erase.txt");
}

TEST_F(CollectorTest, FindsSomethingWithEachQueryOfItsManual) {
  expectTranscript("collector/queries.txt");
}

TEST_F(CollectorTest, LimitsConnectionsAndUsersAndReadsTheHeadersOfLoadBalancers) {
  for (const auto& [option, transcript] : {std::pair("", "crowd.txt"),
                                           {"--user-bytes=1", "allowance.txt"},
                                           {"--behind=127.0.0.1", "proxy.txt"}}) {
    // The limit of descriptors permits twenty connections.
    test::Process collector("sh -c 'ulimit -n 120; exec " + command_ + ' ' + option +
                            " 2>$OUT/log'");
    setenv("SERVER", ("localhost:" + std::to_string(portOf(collector))).c_str(), 1);
    expectTranscript(std::string("collector/") + transcript);
  }
}

TEST_F(CollectorTest, ServesAndStopsAlthoughNobodyReadsItsLog) {
  const test::StalledErrors log;
  test::Process collector("sh -c 'exec " + command_ + " 2>/dev/fd/" + std::to_string(log.end()) +
                          "'");
  EXPECT_EQ(statusOf(newClient(portOf(collector)).Get("/")), 404);
  collector.terminate();
  ::alarm(10);  // ends this program unless the collector ends first
  EXPECT_EQ(collector.join(), 0);
  ::alarm(0);
}

TEST_F(CollectorTest, TakesPackagesThroughHaproxyAlsoAfterOneCollectorHasStopped) {
  setenv("PATH", (std::string(getenv("PATH")) + ":/usr/sbin").c_str(), 1);
  if (run("sh -c 'command -v haproxy'").status != 0) {
    GTEST_SKIP() << "there is no haproxy";
  }
  const auto withOutputIn = [](const std::string& command, const std::string& file) {
    return "sh -c 'exec " + command + " >$OUT/" + file + " 2>$OUT/" + file + ".log'";
  };
  const std::string behind = command_ + " --behind=127.0.0.1 --admin=127.0.0.1:0";
  const test::Process first(withOutputIn(behind, "first"));
  const test::Process second(withOutputIn(behind, "second"));
  setenv("FIRST", std::to_string(first.id()).c_str(), 1);
  setenv("SECOND", std::to_string(second.id()).c_str(), 1);
  expectTranscript("collector/haproxy.txt");
  const test::Process haproxy(withOutputIn("haproxy -db -f $OUT/haproxy.cfg", "haproxy"));
  expectTranscript("collector/behind-haproxy.txt");
}

}  // namespace qel::collector
