#include <gmock/gmock.h>

#include "host/QelHttp/Client.h"
#include "host/QelHttp/Settings.h"
#include "host/QelUtilities/ExitDeadline.h"
#include "host/QelUtilities/PathText.h"
#include "tests/support/Environment.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/Pattern.h"
#include "tests/support/Tally.h"

namespace qel::protocol::https {

using namespace std::string_literals;
using std::chrono::milliseconds;
using namespace test;
using namespace testing;
using utilities::setExitDeadline;

constexpr const char* serverName = "analytics.qel.example";
constexpr const char* secret = "canary-4711";

std::string megabytes(std::size_t count) { return std::string(count << 20U, 'x'); }

/// The reason is a pattern with the words of OpenSSL and of Windows, where they differ.
std::string failed(const std::string& reason) { return "posting to .* failed: .*" + reason + ".*"; }

/// A client of a server with a trusted certificate. Nothing is sent before a test posts.
class HttpClientTest : public testing::Test {
 protected:
  HttpClientTest() {
    const auto bundle = directory_.path() / u8"\u00e4\u56f3.pem";
    std::filesystem::copy_file(certificates_.caFile(), bundle);
    settings_.caBundle = utilities::utf8FromPath(bundle);
    settings_.connectFor = serverName;
    connectTo(server_);
  }
  ~HttpClientTest() override { setExitDeadline(std::nullopt); }

  void connectTo(const HttpsTestServer& server) {
    settings_.connectTo = server.address();
    setSettings(settings_);
  }

  /// The status as text, or the error's message.
  static std::string post(const Message& message) {
    try {
      return std::to_string(Client().post(message).statusCode);
    } catch (const Error& error) {
      return error.what();
    }
  }

  const TemporaryDirectory directory_;
  TestCertificates certificates_;
  const std::filesystem::path identity_ = certificates_.issue(serverName);
  const HttpsTestServer server_{{.identity = identity_}};
  Settings settings_;
  Message message_{serverName, "/a", "application/json", "{}", "customer", secret, false};
};

TEST_F(HttpClientTest, ReturnsAnAnswerThatIsCompleteOrRefuses) {
  struct Exchange {
    Reply reply;
    std::string expected;  ///< the status, or a pattern of the message
    std::string body = "{}";
    AnswerAfter answerAfter = AnswerAfter::WholeRequest;
  };
  const std::vector<Exchange> exchanges = {
      {{302, Manner::Ordinary, "Location: https://elsewhere.example/\r\n"}, "302"},
      {{400, Manner::Truncated, {}, "sorry"}, "400"},
      {{401, Manner::Ordinary, "WWW-Authenticate: Basic realm=\"q\"\r\n"}, "401"},
      {{413}, "413", megabytes(8), AnswerAfter::Headers},
      // Too large to be in the buffers at once, so that its beginning was read before the reset.
      {{501, Manner::Reset, {}, megabytes(32)}, "501"},
      {{503, Manner::Dripped, {}, megabytes(1)}, "503"},
      {{200, Manner::Stalled}, failed("timed out")},
      {{200, Manner::ResetUnanswered}, failed("reset")},
      {{200, Manner::Truncated, {}, "thanks"}, failed("(3 bytes remaining|receiving data)")},
      {{200, Manner::Reset, {}, "thanks"}, failed("reset")},
      {{200, Manner::Dripped, {}, megabytes(1)}, failed("too slow")},
      {{200, Manner::Ordinary, {}, megabytes(16)}, failed("larger than allowed")},
      {{200, Manner::Ordinary, "X-Huge: " + megabytes(1)}, failed("header line")},
      {{101, Manner::Truncated, {}, "hello"},
       failed("(no final answer, only status 101|receiving data)")},
      {{302}, failed("before the whole body was sent"), megabytes(8), AnswerAfter::Headers},
  };
  for (const auto& [reply, expected, body, answerAfter] : exchanges) {
    const HttpsTestServer server({.identity = identity_,
                                  .answer = [&reply = reply](const auto&) { return reply; },
                                  .answerAfter = answerAfter});
    settings_.totalTimeout = std::chrono::seconds(reply.manner == Manner::Stalled ? 1 : 20);
    settings_.lowSpeedTime = std::chrono::seconds(reply.manner == Manner::Dripped ? 1 : 20);
    settings_.largestResponse = Settings().largestResponse
                                << (reply.manner == Manner::Reset ? 10U : 0U);
    connectTo(server);
    message_.body = body;
    EXPECT_THAT(post(message_), AllOf(MatchesPattern(expected), Not(HasSubstr(secret)),
                                      Not(HasSubstr("customer"))));
    EXPECT_EQ(server.requests().size(), 1U) << expected;
    EXPECT_EQ(server.connections(), 1) << expected;
  }
}

TEST_F(HttpClientTest, SendsNothingToServersThatAreNotTrusted) {
  TestCertificates strangers;
  const std::tuple<std::filesystem::path, Protocol, Manner, std::string> servers[] = {
      {strangers.issue(serverName), Protocol::Tls, Manner::Ordinary,
       "(unable to get local issuer certificate|PARTIAL_CHAIN)"},
      {certificates_.issue("elsewhere.example"), Protocol::Tls, Manner::Ordinary,
       "(no alternative certificate|failed to match connection hostname)"},
      {certificates_.issue(serverName, Validity::Expired), Protocol::Tls, Manner::Ordinary,
       "(has expired|IS_NOT_TIME_VALID)"},
      {identity_, Protocol::Tls11Only, Manner::Ordinary,
       "(protocol version|InitializeSecurityContext failed)"},
      {identity_, Protocol::PlainHttp, Manner::Ordinary,
       "(wrong version number|failed to receive handshake)"},
      {identity_, Protocol::PlainHttp, Manner::Stalled, "connection timeout"},
  };
  message_.body = "the body";
  for (const auto& [identity, protocol, manner, reason] : servers) {
    const auto answer = [reply = Reply{.manner = manner}](const auto&) { return reply; };
    const HttpsTestServer server({.identity = identity, .answer = answer, .protocol = protocol});
    settings_.connectTimeout = std::chrono::seconds(manner == Manner::Stalled ? 1 : 20);
    connectTo(server);
    EXPECT_THAT(post(message_), AllOf(MatchesPattern(failed(reason)), HasSubstr(server.address()),
                                      Not(HasSubstr(secret))));
    EXPECT_TRUE(test::waitUntil([&] { return server.connections() == 1; })) << reason;
    EXPECT_THAT(server.requests(), Each(AllOf(Field(&Request::head, ""),
                                              Field(&Request::body, Not(HasSubstr("the body"))))));
  }
}

TEST_F(HttpClientTest, PostsMessagesUnchangedOverAConnectionUntilOneClosesIt) {
  message_.path = "/a/../b%20c?d=e";
  message_.body = "\0\r\n\r\n{\"ä\": \"\xff\"}"s + std::string(1'500'000, '\0');
  const std::array<std::string, 3> credentials[] = {
      {"customer", secret, "Authorization: Basic Y3VzdG9tZXI6Y2FuYXJ5LTQ3MTE=\r\n"},
      {"m\xc3\xbcller", "a:b", "Authorization: Basic bcO8bGxlcjphOmI=\r\n"},
      {"", secret, "Authorization: Basic OmNhbmFyeS00NzEx\r\n"},
      {"", "", ""},
  };
  for (const auto& [user, password, authorization] : credentials) {
    message_.user = user;
    message_.secret = password;
    ASSERT_EQ(post(message_), "200");
    const auto request = server_.requests().back();
    EXPECT_TRUE(request.body == message_.body);
    EXPECT_THAT(request.head, AllOf(StartsWith("POST /a/../b%20c?d=e HTTP/"),
                                    HasSubstr("\r\nHost: analytics.qel.example\r\n"),
                                    HasSubstr("\r\nContent-Type: application/json\r\n"),
                                    HasSubstr(authorization), Not(HasSubstr("Expect"))));
    EXPECT_EQ(request.head.find("Authorization") == std::string::npos, authorization.empty());
  }
  message_.closeConnection = true;
  EXPECT_EQ(post(message_), "200");
  EXPECT_EQ(server_.connections(), 1);
  EXPECT_EQ(post(message_), "200");
  EXPECT_EQ(server_.connections(), 2);
}

TEST_F(HttpClientTest, RefusesFieldsThatCouldChangeTheMeaning) {
  const std::tuple<std::string Message::*, std::vector<std::string>, const char*> rows[] = {
      {&Message::host,
       {"", "a/b", "a@b", "a?b", "a#b", "a:8443", "a b", "a\\b", "a\r", "a\nb", "a\0"s, "[a]"},
       "the host is"},
      {&Message::path, {"", "a", "/a b", "/a\r", "/a\nb", "/a\0"s, "/a#b"}, "the path does not"},
      {&Message::contentType, {"X-b\r", "a\nX-b: c", "a\0"s}, "the content type holds CR, LF or"},
      {&Message::user, {"a\r", "a\n", "a\0"s}, "the user holds CR, LF or NUL"},
      {&Message::user, {"a:b"}, "the user holds a colon"},
      {&Message::secret, {"canary\r", "X-b\n", "canary\0"s}, "the secret holds CR, LF or NUL"},
  };
  for (const auto& [field, values, reason] : rows) {
    for (const auto& value : values) {
      auto message = message_;
      message.*field = value;
      EXPECT_THAT(post(message), AllOf(StartsWith("not posted: "), HasSubstr(reason),
                                       Not(HasSubstr("canary")), Not(HasSubstr("X-b"))))
          << value;
    }
  }
  EXPECT_EQ(server_.connections(), 0);
}

TEST_F(HttpClientTest, UsesOnlyTheProxyOfTheSettings) {
  const HttpsTestServer proxy({.identity = identity_,
                               .answer = [](const auto&) { return Reply{403}; },
                               .protocol = Protocol::PlainHttp});
  for (const char* variable : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    setEnvironment(variable, "http://" + proxy.address());
  }
  EXPECT_EQ(post(message_), "200");
  EXPECT_EQ(proxy.connections(), 0);
  setEnvironment("no_proxy", "*");

  settings_.proxy = "http://" + proxy.address();
  connectTo(server_);
  EXPECT_THAT(post(message_), MatchesPattern(failed("403")));
  EXPECT_THAT(proxy.requests().at(0).head,
              AllOf(StartsWith("CONNECT "), Not(HasSubstr("uthorization"))));
  EXPECT_EQ(server_.connections(), 1);
}

TEST_F(HttpClientTest, ALaterExitDeadlineEndsNoExchange) {
  for (const auto fromNow : {milliseconds(60'000), milliseconds::max()}) {
    setExitDeadline(fromNow);
    EXPECT_EQ(post(message_), "200");
  }
}

}  // namespace qel::protocol::https
