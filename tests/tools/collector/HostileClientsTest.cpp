#include <array>

#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/time.h>

#include "tests/tools/collector/CollectorTest.h"

namespace qel::collector {
namespace {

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
  const std::string longText(9000, 'x');
  const std::vector<std::pair<std::string, std::string>> attempts{
      {"416", strangersHead + "Range: bytes=zz\r\n" + tail},
      {"416", validHead + "Range: bytes=2-1\r\n" + tail},
      {"416", validHead + "Range: bytes=\r\n\r\n"},
      {"416", "GET " + path + " HTTP/1.1\r\nRange: bytes=-0\r\n" + tail},
      {"414", "POST /" + longText + host + tail},
      {"400", "BAD / HTTP/1.1\r\n" + tail},
      {"400", "POST / HTTP/2.0\r\n" + tail},
      {"400", "\r\n" + smuggled},
      {"400", strangersHead + "X: " + longText + "\r\n" + tail},
      {"405", "HEAD " + path + " HTTP/1.1\r\n" + tail},
      {"404", "HEAD / HTTP/1.1\r\n" + tail},
      {"405", "PUT " + path + " HTTP/1.1\r\nExpect: 100-continue\r\n" + tail},
      {"411", validHead + "Content-Length: 0\r\n" + tail},
      {"411", validHead + "Content-Length: 2, 2\r\n\r\n{}"},
      {"411", validHead + "Content-Length: +2\r\n\r\n{}"},
      {"411", validHead + "Content-Length: 2x\r\n\r\n{}"},
      {"411", validHead + "Transfer-Encoding: chunked\r\n" + tail},
      {"411", validHead + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + smuggled},
      {"411", validHead + "Transfer-Encoding : chunked\r\n" + tail},
      {"503",
       postHead + "Content-Type: multipart/form-data; boundary=x\r\n" +
           bodyWithLength("--x\r\nContent-Disposition: form-data; name=y\r\n\r\n" + smuggled)},
      {"401", strangersHead + tail + smuggled},
      {"415", postHead + user + tail + smuggled},
  };
  for (const auto& [status, attempt] : attempts) {
    SCOPED_TRACE(attempt.substr(0, 100));
    std::string answers = answersTo(attempt);
    const std::string goOn = "HTTP/1.1 100 Continue\r\n\r\n";
    answers.erase(0, answers.starts_with(goOn) ? goOn.size() : 0);
    EXPECT_THAT(answers, AllOf(StartsWith("HTTP/1.1 " + status), HasSubstr("Connection: close"),
                               Not(HasSubstr("Keep-Alive"))));
    EXPECT_EQ(answers.rfind("HTTP/1.1 "), 0) << answers;
  }
  EXPECT_THAT(stored("text FROM events"), IsEmpty());

  EXPECT_THAT(
      answersTo(smuggled + validHead + filling + "Connection: close\r\n" + bodyWithLength(package)),
      AllOf(StartsWith("HTTP/1.1 204 "), ContainsRegex("\r\n\r\nHTTP/1.1 204 ")));
  EXPECT_THAT(stored("text FROM events"), SizeIs(1));
  EXPECT_THAT(collector_.errors(), HasSubstr("400: malformed request, 0 ms, from 127.0.0.1:"));
}

TEST_F(HostileClientsTest, AreCutWithoutTlsWithExpensiveKeysAndInEndlessHeads) {
  expectTranscript("collector/connections.txt");
  for (const std::string reason :
       {"no TLS connection: http request", "no TLS connection: no suitable key share",
        "cut: the request's head is too large"}) {
    EXPECT_THAT(collector_.errorsWith(reason), HasSubstr(reason + ", from 127.0.0.1:"));
  }
}

TEST_F(HostileClientsTest, HoldNobodyUpWithWithheldBodiesAndSilence) {
  std::vector<Connection> idle;
  while (idle.size() < 64) {  // as many as the server has workers
    idle.push_back(send(validHead + "Content-Length: 1000\r\n\r\n"));
  }
  while (idle.size() < 164) {
    idle.push_back(connect());
  }
  // Shorter than the server's usual time limits: the post succeeds only if the server closes one
  // of the idle connections early to make room.
  client_.set_connection_timeout(std::chrono::seconds(5));
  client_.set_read_timeout(std::chrono::seconds(5));
  EXPECT_EQ(statusOf(client_.Post(path, package, json)), 204);
  const std::string cut = "cut: makes room for others, from 127.0.0.1:";
  EXPECT_THAT(collector_.errorsWith(cut), HasSubstr(cut));
}

}  // namespace
}  // namespace qel::collector
