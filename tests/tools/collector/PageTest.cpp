#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>

#include <gmock/gmock.h>
#include <httplib.h>

#include "tests/support/Logged.h"
#include "tests/support/Process.h"
#include "tests/support/Tally.h"
#include "tests/support/TestCertificates.h"
#include "tools/collector/AdminServer.h"

namespace qel::collector {
namespace {

using namespace std::chrono_literals;
using namespace testing;

/// What the readers of the store do and have done.
struct FakeStore {
  std::atomic<bool> isAway = false;
  test::Tally opened;
  test::Tally asked;
  test::Tally released;  ///< lets questions for "memory" end
};

class FakeReader : public StoreReader {
 public:
  explicit FakeReader(FakeStore& store) : store_(store) {
    store_.opened.add();
    if (store_.isAway) {
      throw StoreError("the store is away");
    }
  }

  ResultTable read(std::string_view figure, const Filter& filter,
                   std::chrono::steady_clock::time_point /*deadline*/) override {
    store_.asked.add();
    if (figure == "memory") {
      store_.released.reaches(1);
    }
    if (figure == "crashes") {
      throw StoreError("the deadline has passed");
    }
    if (figure == "filters") {
      throw std::bad_alloc();
    }
    if (filter.after == "none") {
      throw std::invalid_argument("after is no cursor");
    }
    return {{"figure", "version"}, {{std::string(figure), filter.version}}, {}};
  }

  StoredSession session(const std::string& id,
                        std::chrono::steady_clock::time_point /*deadline*/) override {
    if (id != "<b>") {
      return {};
    }
    return {{{true, R"({"Timestamp":"2026-05-24T10:00:00.000Z","OS":{"Name":"<i>"}})", 1},
             {false, R"({"Category":"A","Subcategory":"<script>","Details":{"k":"<img>"}})", 2},
             {false, "no record", 1}},
            true};
  }

  std::vector<std::string> sessionsBeginningWith(
      const std::string& /*beginning*/, std::size_t /*limit*/,
      std::chrono::steady_clock::time_point /*deadline*/) override {
    return {};
  }

  void interrupt() override { store_.released.add(); }

 private:
  FakeStore& store_;
};

class PageTest : public testing::Test {
 protected:
  PageTest() { std::signal(SIGPIPE, SIG_IGN); }  // the server closes connections

  static std::shared_ptr<Users> users(const std::string& text) {
    std::istringstream lines(text);
    return std::make_shared<Users>(lines, "readers");
  }

  std::unique_ptr<ReaderAccess> access() {
    auto page = std::make_unique<Page>([this] { return std::make_unique<FakeReader>(store_); },
                                       [] {
                                         return ResultTable{{"name"}, {{"metric"}}, {}};
                                       },
                                       1s);
    return std::make_unique<ReaderAccess>(
        std::move(page),
        users("rita:open:sesame\nhash:$2b$05$JwpkP73EQPdWcLGhktoGfOu/"
              "UmlIwQF97mVMzsi977HdB3VLECQTS"),
        makeTlsContext(identity_, identity_));
  }

  httplib::Client client(const std::string& name, const std::string& secret) const {
    httplib::Client client("https://localhost:" + std::to_string(server_.endpoint().port));
    client.set_ca_cert_path(certificates_.caFile());
    client.set_read_timeout(test::hangingTest);
    if (!name.empty()) {
      client.set_basic_auth(name, secret);
    }
    return client;
  }

  httplib::Result get(const std::string& path, const std::string& name = "rita",
                      const std::string& secret = "open:sesame") const {
    return client(name, secret).Get(path);
  }

  test::TestCertificates certificates_;
  const std::string identity_ = certificates_.issue("localhost").string();
  FakeStore store_;
  AdminServer server_{{"127.0.0.1", 0},
                      adminPages([] { return std::string(); }, [] { return std::string("m"); }),
                      access()};
};

TEST_F(PageTest, IsForReadersAlone) {
  for (const auto& [name, secret, path, status] :
       std::vector<std::tuple<std::string, std::string, std::string, int>>{
           {"rita", "open:sesame", "/", 200},
           {"rita", "open:sesame", "/static/chart.js", 200},
           {"rita", "open:sesame", "/api/system", 200},
           {"rita", "open:sesame", "/nothing", 404},
           {"rita", "open:sesame", "/static/../health", 404},
           {"hash", "sesame", "/live?installation=x", 200},
           {"hash", "Sesame", "/", 401},
           {"rita", "wrong", "/static/page.css", 401},
           {"sender", "secret", "/api/system", 401},
           {"", "", "/api/system", 401},
           {"", "", "/health", 200},
           {"", "", "/metrics", 200},
       }) {
    const auto answer = get(path, name, secret);
    ASSERT_TRUE(answer) << name << path;
    EXPECT_EQ(answer->status, status) << name << path;
    EXPECT_EQ(answer->has_header("WWW-Authenticate"), status == 401) << name << path;
    EXPECT_EQ(answer->get_header_value("Cache-Control"), "no-store") << name << path;
    EXPECT_THAT(
        answer->get_header_value("Content-Security-Policy"),
        AllOf(StartsWith("default-src 'none'; script-src 'self'; "), Not(HasSubstr("unsafe"))));
  }
  auto reader = client("rita", "open:sesame");
  EXPECT_EQ(reader.Post("/api/system", "x", "text/plain")->status, 405);
  EXPECT_EQ(reader.Delete("/")->status, 405);
  EXPECT_EQ(reader.Get("/", {{"Content-Length", "1"}})->status, 413);
  EXPECT_EQ(reader.Get("/", {{"Content-Length", "2000000"}})->status, 413);
  httplib::Client plain("localhost", server_.endpoint().port);
  EXPECT_EQ(plain.Get("/")->status, 403);
  EXPECT_EQ(plain.Get("/api/system")->status, 403);
  EXPECT_EQ(plain.Get("/ready")->status, 200);

  server_.use(users("other:x"));
  EXPECT_EQ(get("/api/system")->status, 401);
  EXPECT_EQ(get("/api/system", "other", "x")->status, 200);
}

TEST_F(PageTest, ServesTheFilesOfItsFolder) {
  const std::filesystem::path folder = QEL_TOOLS_TESTS "/../../tools/collector/page";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const auto name = entry.path().filename();
    const auto text = test::contentOf(entry.path());
    if (name.extension() == ".html") {
      const auto page = get(name == "overview.html" ? "/" : '/' + name.stem().string());
      const auto afterDays = text.substr(text.rfind('@') + 1);
      EXPECT_THAT(page->body, AllOf(StartsWith("<!DOCTYPE html>"), Not(HasSubstr("@")),
                                    HasSubstr("/static/" + name.stem().string() + ".js")))
          << name;
      EXPECT_THAT(page->body, HasSubstr(afterDays)) << name;
    } else if (name.extension() == ".js" || name.extension() == ".css") {
      EXPECT_EQ(get("/static/" + name.string())->body, text) << name;
    }
  }
  EXPECT_EQ(get("/static/api.js")->get_header_value("Content-Type"),
            "text/javascript; charset=utf-8");
}

TEST_F(PageTest, LimitsTheFailedLogInsOfOneAddress) {
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(get("/", "rita", "wrong" + std::to_string(i))->status, 401) << i;
  }
  const auto refused = get("/");
  EXPECT_EQ(refused->status, 429);
  EXPECT_THAT(std::stoi(refused->get_header_value("Retry-After")), AllOf(Gt(0), Le(6)));
  EXPECT_EQ(get("/health")->status, 200);
  auto elsewhere = client("rita", "open:sesame");
  elsewhere.set_interface("127.0.0.2");
  EXPECT_EQ(elsewhere.Get("/")->status, 200);
}

TEST_F(PageTest, AnswersManyRequestsOfOneConnection) {
  const std::string request =
      "GET /live HTTP/1.1\\r\\nHost: x\\r\\nAuthorization: Basic cml0YTpvcGVuOnNlc2FtZQ==\\r\\n";
  test::Process client("sh -c '(printf \"" + request + "\\r\\n" + request + "\\r\\n" + request +
                       "Connection: close\\r\\n\\r\\n" + request +
                       "\\r\\n\"; cat) | openssl s_client -quiet -connect localhost:" +
                       std::to_string(server_.endpoint().port) + " 2>/dev/null | grep -c 200.OK'");
  EXPECT_EQ(client.readUntil('\n'), "3");
}

TEST_F(PageTest, AnswersQuestionsAboutTheStore) {
  const auto unknown = R"({"error":"The store has no session <b."})";
  for (const auto& [path, status, text] : std::vector<std::tuple<std::string, int, std::string>>{
           {"/api/versions?version=%3Cb%3E", 200,
            R"({"figure":"versions","columns":["figure","version"],"rows":[["versions","<b>"]]})"},
           {"/api/live.csv", 200, "figure,version\r\n\"live\",\"\"\r\n"},
           {"/api/live?after=none", 400, R"({"error":"after is no cursor"})"},
           {"/api/memory?limit=1", 400, R"({"error":"memory has no parameter \"limit\""})"},
           {"/api/nothing", 404, R"({"error":"there is no such figure"})"},
           {"/api/session?id=%3Cb", 404, unknown},
           {"/api/session?id=%3Cb%3E", 200,
            R"({"figure":"session","columns":["time","category","subcategory","event","details",)"
            R"("count"],"rows":[["","A","<script>","","k = <img>",2],)"
            R"(["2026-05-24T10:00:00.000Z","Environment","","","Operating system = <i>",1]]})"},
           {"/api/crashes", 503, R"({"error":"the deadline has passed"})"},
           {"/api/filters", 500, R"({"error":"std::bad_alloc"})"},
           {"/session/%3Cb", 404, "The store has no session &lt;b."},
           {"/session/%", 400, "No session: the address has a malformed escape."},
       }) {
    const auto answer = get(path);
    ASSERT_TRUE(answer) << path;
    EXPECT_EQ(answer->status, status) << path;
    EXPECT_THAT(answer->body, HasSubstr(text)) << path;
  }
  EXPECT_EQ(store_.opened.count(), 2) << "opens the store again only after a failure";
  store_.isAway = true;
  const test::CapturedLog log;
  EXPECT_EQ(get("/api/crashes")->status, 503);
  EXPECT_THAT(get("/session/x")->body, HasSubstr("The store cannot be read: the store is away."));
  EXPECT_THAT(log.text(), MatchesRegex("[^\n]*cannot answer a reader: the deadline has passed\n"));
  store_.isAway = false;
  EXPECT_EQ(get("/api/versions")->status, 200);
}

TEST_F(PageTest, ShowsTheReportOfASessionWithItsOwnStyleAlone) {
  const auto report = get("/session/%3Cb%3E");
  EXPECT_EQ(report->status, 200);
  EXPECT_THAT(report->body, AllOf(HasSubstr("Session &lt;b&gt;"), HasSubstr("&lt;script&gt;"),
                                  HasSubstr("&lt;img&gt;"), HasSubstr("older ones are left out"),
                                  Not(HasSubstr("<script>"))));
  const auto begin = report->body.find("<style>") + std::strlen("<style>");
  const auto style = report->body.substr(begin, report->body.find("</style>") - begin);
  const test::TemporaryDirectory file;
  test::write(file.path() / "style", style);
  test::Process hash("sh -c 'openssl dgst -sha256 -binary " + file.text() + "/style | base64'");
  EXPECT_EQ(report->get_header_value("Content-Security-Policy"),
            "default-src 'none'; style-src 'sha256-" + hash.readUntil('\n') +
                "'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
}

TEST_F(PageTest, IsHealthyWhileAQuestionHangs) {
  auto hanging = std::async(std::launch::async, [this] { return get("/api/memory"); });
  ASSERT_TRUE(store_.asked.reaches(1));
  for (const char* const path : {"/health", "/api/system", "/live"}) {
    const auto answer = get(path);
    ASSERT_TRUE(answer) << path;
    EXPECT_EQ(answer->status, 200) << path;
  }
  store_.released.add();
  EXPECT_TRUE(hanging.get());
}

TEST(QueryThreadTest, RefusesQueriesBeyondItsLimits) {
  FakeStore store;
  std::mutex mutex;
  std::map<std::string, std::size_t> answers;
  test::Tally done;
  QueryThread thread([&] { return std::make_unique<FakeReader>(store); }, 10ms);
  const Query query{[](StoreReader& reader, auto deadline) {
                      reader.read("memory", {}, deadline);
                      return AdminPage{"answered"};
                    },
                    [](int /*status*/, const std::string& reason) { return AdminPage{reason}; },
                    [&](const AdminPage& page) {
                      const std::lock_guard lock(mutex);
                      ++answers[page.text];
                      done.add();
                    }};
  thread.add(query);
  ASSERT_TRUE(store.asked.reaches(1));
  for (std::size_t i = 0; i <= QueryThread::mostWaiting; ++i) {
    thread.add(query);
  }
  EXPECT_EQ(done.count(), 1) << "the last one is refused at once";
  std::this_thread::sleep_for(10ms);  // the limit of a query
  store.released.add();
  ASSERT_TRUE(done.reaches(QueryThread::mostWaiting + 2));
  const std::lock_guard lock(mutex);
  EXPECT_THAT(answers,
              ElementsAre(Pair("answered", 1),
                          Pair("earlier questions took too long", QueryThread::mostWaiting),
                          Pair("too many questions wait", 1)));
}

TEST(QueryThreadTest, InterruptsTheQueryInProgressWhenItStops) {
  FakeStore store;
  QueryThread thread([&] { return std::make_unique<FakeReader>(store); }, 1min);
  const auto refuse = [](int, const std::string& reason) { return AdminPage{reason}; };
  thread.add({[](StoreReader& reader, auto deadline) {
                reader.read("memory", {}, deadline);
                return AdminPage{};
              },
              refuse, [](const AdminPage&) {}});
  ASSERT_TRUE(store.asked.reaches(1));
  thread.stop();
  EXPECT_EQ(store.released.count(), 1);
}

}  // namespace
}  // namespace qel::collector
