#include <array>
#include <thread>

#include <openssl/ssl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>

#include "tests/tools/collector/CollectorTest.h"

namespace qel::collector {
namespace {

using namespace std::string_literals;
using namespace testing;

/// Of a TLS record: the server answers while part of a request still waits in the socket.
constexpr std::size_t recordSize = 512;

/// The end of a head, and the body.
std::string bodyWithLength(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string host = " HTTP/1.1\r\nHost: localhost\r\n";
const std::string postHead = "POST " + path + host;
const std::string jsonType = "Content-Type: " + json + "\r\n";
const std::string user = "Authorization: Basic YWRhOm9wZW46c2VzYW1l\r\n";
const std::string validHead = postHead + user + jsonType;
const std::string strangersHead = postHead + "Authorization: Basic YWRhOndyb25n\r\n" + jsonType;
const std::string filling = "X: " + std::string(recordSize, 'x') + "\r\n";
const std::string smuggled = validHead + filling + bodyWithLength(package);

class HostileClientsTest : public CollectorTest {
 protected:
  using Connection = std::unique_ptr<BIO, decltype(&BIO_free_all)>;

  /// Gives up reading after a time shorter than the server's patience with idle connections.
  Connection connect() const {
    Connection socket(BIO_new_connect(("127.0.0.1:" + std::to_string(port_)).c_str()),
                      BIO_free_all);
    EXPECT_EQ(BIO_do_connect(socket.get()), 1);
    const timeval limit{4, 0};
    ::setsockopt(static_cast<int>(BIO_get_fd(socket.get(), nullptr)), SOL_SOCKET, SO_RCVTIMEO,
                 &limit, sizeof(limit));
    return socket;
  }

  /// Over a TLS connection of its own, at once.
  Connection send(const std::string& bytes) const {
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> tls(SSL_CTX_new(TLS_client_method()),
                                                                SSL_CTX_free);
    SSL_CTX_set_max_send_fragment(tls.get(), recordSize);
    BIO* const buffer = BIO_push(BIO_new(BIO_f_buffer()), connect().release());
    BIO_set_write_buffer_size(buffer, 1 << 16);
    Connection connection(BIO_push(BIO_new_ssl(tls.get(), 1), buffer), BIO_free_all);
    EXPECT_EQ(BIO_write(connection.get(), bytes.data(), static_cast<int>(bytes.size())),
              std::ssize(bytes));
    EXPECT_EQ(BIO_flush(connection.get()), 1);
    return connection;
  }

  /// All that the server answers to these bytes until it closes the connection.
  std::string answersTo(const std::string& bytes) const {
    const auto connection = send(bytes);
    std::string answers;
    std::array<char, 4096> part{};
    for (int size = 0; (size = BIO_read(connection.get(), part.data(), part.size())) > 0;) {
      answers.append(part.data(), static_cast<std::size_t>(size));
    }
    EXPECT_FALSE(BIO_should_retry(connection.get())) << "the connection stays open";
    return answers;
  }
};

TEST_F(HostileClientsTest, AreRefusedAndNoByteOfARefusedRequestBeginsTheNext) {
  const std::string tail = bodyWithLength(smuggled);
  const std::string tooLong(40'000, 'x');
  const std::vector<std::pair<std::string, std::string>> attempts{
      {"401", strangersHead + "Range: bytes=zz\r\n" + tail},
      {"405", "GET " + path + host + "Range: bytes=-0\r\n" + tail},
      {"431", "POST /" + tooLong + host + tail},
      {"431", strangersHead + "X: " + tooLong + "\r\n" + tail},
      {"404", "POST /x" + host + tail},
      {"404", "BAD /" + host + tail},
      {"400", "POST / HTTP/2.0\r\n" + tail},
      {"400", "POST " + path + " HTTP/1.1\r\n" + user + jsonType + tail},
      {"400", validHead + "Host: other\r\n" + tail},
      {"400", "\r\n" + smuggled},
      {"405", "HEAD " + path + host + tail},
      {"405", "PUT " + path + host + "Expect: 100-continue\r\n" + tail},
      {"411", validHead + "\r\n" + smuggled},
      {"411", validHead + "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}"},
      {"411", validHead + "Content-Length: 0\r\n" + tail},
      {"411", validHead + "Content-Length: 2, 2\r\n\r\n{}"},
      {"411", validHead + "Content-Length: +2\r\n\r\n{}"},
      {"411", validHead + "Content-Length: -2\r\n\r\n{}"},
      {"411", validHead + "Content-Length: 2x\r\n\r\n{}"},
      {"411", validHead + "Content-Length: 18446744073709551618\r\n\r\n{}"},
      {"411", validHead + "Transfer-Encoding: chunked\r\n" + tail},
      {"411", validHead + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + smuggled},
      {"411", validHead + "Transfer-Encoding: x\r\n" + tail},
      {"411", validHead + "Transfer-Encoding : chunked\r\n" + tail},
      {"400", validHead + "X: a\r\n Transfer-Encoding: chunked\r\n" + tail},
      {"400", validHead + "X: \0\r\n"s + tail},
      {"400", validHead + "X: a\rTransfer-Encoding: chunked\r\n" + tail},
      {"400", validHead + "X: a\nTransfer-Encoding: chunked\r\n" + tail},
      {"400", validHead + "Transfer-Encoding\r\n" + tail},
      {"401", postHead + "Authorization: Basic\r\n" + tail},
      {"401", strangersHead + tail + smuggled},
      {"401", strangersHead + "Expect: 100-continue\r\n" + tail},
      {"415", postHead + user + tail + smuggled},
  };
  for (const auto& [status, attempt] : attempts) {
    SCOPED_TRACE(attempt.substr(0, 100));
    const std::string answers = answersTo(attempt);
    EXPECT_THAT(answers, AllOf(StartsWith("HTTP/1.1 " + status), HasSubstr("Connection: close"),
                               Not(HasSubstr("Keep-Alive"))));
    EXPECT_EQ(answers.rfind("HTTP/1.1 "), 0) << answers;
  }
  EXPECT_THAT(stored("text FROM events"), IsEmpty());

  EXPECT_THAT(
      answersTo(smuggled + validHead + filling + "Connection: CLOSE\r\n" + bodyWithLength(package)),
      AllOf(StartsWith("HTTP/1.1 204 "), ContainsRegex("\r\n\r\nHTTP/1.1 204 ")));
  EXPECT_THAT(stored("text FROM events"), SizeIs(1));
  EXPECT_THAT(collector_.errors(), HasSubstr("400: malformed request, 0 ms, from 127.0.0.1:"));
}

TEST_F(HostileClientsTest, AreCutWithoutTlsWithExpensiveKeysAndInEndlessHeads) {
  expectTranscript("collector/connections.txt");
  for (const std::string reason :
       {"no TLS connection: http request", "no TLS connection: no suitable key share",
        "431: head too large, 0 ms"}) {
    EXPECT_THAT(collector_.errorsWith(reason), HasSubstr(reason + ", from 127.0.0.1:"));
  }
}

std::chrono::nanoseconds processorTimeOf(pid_t process) {
  clockid_t clock{};
  timespec time{};
  EXPECT_EQ(clock_getcpuclockid(process, &clock), 0);
  EXPECT_EQ(clock_gettime(clock, &time), 0);
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

/// The first bytes of a handshake with this group.
std::string helloWith(const char* group) {
  const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> tls(SSL_CTX_new(TLS_client_method()),
                                                              SSL_CTX_free);
  EXPECT_EQ(SSL_CTX_set1_groups_list(tls.get(), group), 1);
  const std::unique_ptr<SSL, decltype(&SSL_free)> client(SSL_new(tls.get()), SSL_free);
  BIO* const sent = BIO_new(BIO_s_mem());
  SSL_set_bio(client.get(), BIO_new(BIO_s_mem()), sent);
  EXPECT_EQ(SSL_connect(client.get()), -1);
  char* bytes = nullptr;
  const auto size = static_cast<std::size_t>(BIO_get_mem_data(sent, &bytes));
  return {bytes, size};
}

TEST_F(HostileClientsTest, CannotMakeTheServerComputeExpensiveKeys) {
  const auto costOf = [&](const std::string& hello) {
    const auto before = processorTimeOf(collector_.id());
    for (int attempt = 0; attempt < 100; ++attempt) {
      const auto connection = connect();
      BIO_write(connection.get(), hello.data(), static_cast<int>(hello.size()));
      char answer = 0;
      EXPECT_EQ(BIO_read(connection.get(), &answer, 1), 1);
    }
    return processorTimeOf(collector_.id()) - before;
  };
  const auto cheap = costOf(helloWith("X25519"));
  EXPECT_GT(cheap.count(), 0);
  EXPECT_LE(costOf(helloWith("ffdhe8192")), cheap);
}

TEST_F(HostileClientsTest, CannotTakeAllMemoryWithWithheldBodies) {
  const std::string large = validHead + "Expect: 100-continue\r\nContent-Length: 67108864\r\n\r\n";
  const auto isAwaited = [](const Connection& connection) {
    std::string answer(std::strlen("HTTP/1.1 100"), ' ');
    BIO_read(connection.get(), answer.data(), static_cast<int>(answer.size()));
    return answer == "HTTP/1.1 100";
  };
  {
    const auto first = send(large);
    const auto second = send(large);
    EXPECT_TRUE(isAwaited(first) && isAwaited(second));
    EXPECT_THAT(answersTo(large),
                AllOf(StartsWith("HTTP/1.1 503 "), ContainsRegex("\r\nRetry-After: [1-9]")));
    EXPECT_EQ(statusOf(client_.Post(path, package, json)), 204);
  }
  EXPECT_TRUE(test::waitUntil([&] { return isAwaited(send(large)); }));
}

TEST_F(HostileClientsTest, HoldNobodyUpWithWithheldBodiesAndSilence) {
  rlimit files{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
  files.rlim_cur = files.rlim_max;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
  std::vector<Connection> idle;
  while (idle.size() < 100) {
    idle.push_back(send(validHead + "Content-Length: 1000\r\n\r\n"));
  }
  while (idle.size() < 1000) {
    idle.push_back(connect());
  }
  client_.set_connection_timeout(std::chrono::seconds(5));
  client_.set_read_timeout(std::chrono::seconds(5));
  EXPECT_EQ(statusOf(client_.Post(path, package, json)), 204);

  // 30 KB/s, for longer than the server waits for a silent client.
  const std::string slow(360'000, 'x');
  const auto provide = [&](std::size_t offset, std::size_t /*length*/, httplib::DataSink& sink) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return sink.write(slow.data() + offset, 3000);
  };
  {
    std::vector<std::jthread> senders(5);
    for (auto& sender : senders) {
      sender = std::jthread([&] {
        EXPECT_EQ(statusOf(newClient(port_).Post(path, slow.size(), provide, json)), 204);
      });
    }
  }
  const std::string cut = "cut: its time is over, from 127.0.0.1:";
  EXPECT_THAT(collector_.errorsWith(cut), HasSubstr(cut));
}

}  // namespace
}  // namespace qel::collector
