#include <gmock/gmock.h>

#include "tests/tools/CommandTest.h"
#include "tools/collector/ClickHouseAccess.h"
#include "tools/collector/ClickHouseRows.h"
#include "tools/collector/ClickHouseText.h"
#include "tools/collector/JsonMembers.h"
#include "tools/common/InputError.h"

namespace qel::collector {
namespace {

using namespace std::string_literals;
using namespace testing;

TEST(ClickHouseTest, ParsesAddresses) {
  const std::string form = "--store: is not of the form clickhouse://HOST:PORT/DATABASE";
  const std::string other = "--store: neither a file nor clickhouse://HOST:PORT/DATABASE";
  const std::vector<std::pair<std::string, std::string>> cases{
      {"clickhouse://host:8123/analytics", "clickhouse://host:8123/analytics"},
      {"clickhouses://[::1]:1/_a1", "clickhouses://[::1]:1/_a1"},
      {"clickhouse:/store.db", "file"},
      {"./store.db", "file"},
      {"clickhouse://host:8123", form},
      {"clickhouse://host:8123/", form},
      {"clickhouse://host:8123/a?b=1", form},
      {"clickhouse://host:8123/a/b", form},
      {"clickhouse://host:8123/1a", form},
      {"clickhouse://host/a", "--store: \"host\" is not of the form HOST:PORT"},
      {"clickhouse://host:0/a", "--store: \"0\" is not a port from 1 to 65535"},
      {"clickhouse://ada:secret@host:8123/a",
       "--store: user and password belong into --store-credentials"},
      {"http://host:8123/a", other},
      {"CLICKHOUSE://host:8123/a", other},
  };
  for (const auto& [text, expected] : cases) {
    std::string parsed;
    try {
      const auto access = parseClickHouse("--store", text);
      parsed = access ? toText(*access) : "file";
    } catch (const tools::InputError& error) {
      parsed = error.what();
    }
    EXPECT_EQ(parsed, expected) << text;
  }
}

TEST(ClickHouseTest, NoTextEndsALiteralOrAParameter) {
  EXPECT_EQ(sqlLiteral("o'brien\\' OR 1\n\0\x7f ü"s), R"('o\'brien\\\' OR 1\x0A\x00\x7F ü')");
  EXPECT_EQ(encodedForUrl("INSERT INTO a (b) &#%ü"),
            "INSERT%20INTO%20a%20%28b%29%20%26%23%25%C3%BC");
}

TEST(ClickHouseTest, ShortensErrorsToOneLineWithoutValuesOfRows) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Code: 81, e.displayText() = DB::Exception: No such database, e.what() = DB::Exception\n",
       "Code: 81, e.displayText() = DB::Exception: No such database"},
      {"Code: 60. DB::Exception: No such table. (UNKNOWN_TABLE) (version 24.3.1)\n",
       "Code: 60. DB::Exception: No such table. (UNKNOWN_TABLE)"},
      {"Cannot parse input: expected \\t before: 'customer\\'s text': (at row 1)",
       "Cannot parse input: expected \\t "},
      {"a\tb\x1b[31m", "a b [31m"},
      {"", "an answer without a text"},
      {std::string(1000, 'x'), std::string(240, 'x')},
  };
  for (const auto& [report, expected] : cases) {
    EXPECT_EQ(shortenedError(report), expected);
  }
}

TEST(ClickHouseTest, StepsThroughTheMembersOfAnObject) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"{}", ""},
      {"{ }", ""},
      {R"({"a":1})", "a=1;"},
      {R"({ "a" : [1,{"b":"]"}] , "c":{"d":{}}, "e" :null })",
       R"(a=[1,{"b":"]"}];c={"d":{}};e=null;)"},
      {R"({"a\\":"\"}","\u0062":"\\","":-1.5e3})", R"(a\="};b=\;=-1.5e3;)"},
      {"{\"a\":\"\",\r\n\t\"a\":true\n}", "a=;a=true;"},
  };
  for (const auto& [object, expected] : cases) {
    std::string members;
    std::string storage;
    for (JsonMembers member(object); member.next();) {
      members += std::string(textOf(member.name(), storage)) + '=';
      members += std::string(textOf(member.value(), storage)) + ';';
    }
    EXPECT_EQ(members, expected) << object;
  }
  EXPECT_EQ(findMember(R"({"x":{"d":1},"d":"no","d":{"yes":1},"d":{}})", "\"d\"", '{'),
            R"({"yes":1})");
  EXPECT_EQ(findMember(R"({"x":{"d":{}}})", "\"d\"", '{'), std::nullopt);
}

TEST(ClickHouseTest, RendersARowInBinary) {
  ClickHouseRows rows;
  const std::string text(200, 'x');
  rows.addRefused({text, 3, "why"},
                  {"ada", std::chrono::system_clock::time_point(std::chrono::milliseconds(1002))});
  // key, received, place, user, count, precedence (the count, then the seconds that are left),
  // text, reason
  EXPECT_EQ(rows.refused().substr(24),
            "\1\0\0\0\2\0\0\0\0\0\3ada\3\0\0\0\xfe\xff\xff\xff\3\0\0\0\xc8\1"s + text + "\3why");
  rows.clear();
  EXPECT_EQ(rows.refused(), "");
}

}  // namespace
}  // namespace qel::collector
