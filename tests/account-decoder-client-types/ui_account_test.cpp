#include "account-decoder-client-types/src/ui_account.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <string>

#include "account-decoder-client-types/src/ui_account_json.hpp"
#include "platform/core/debug.hpp"

namespace {

using namespace orvane_account_decoder_client_types;
using tolvik::json::from_text;
using tolvik::json::from_value;

// An account object around the given "data" member and tail of members.
std::string account(const std::string& data, const std::string& tail = R"(,"space":80)") {
  return R"({"lamports":5,"data":)" + data +
         R"(,"owner":"Own1","executable":false,"rentEpoch":18446744073709551615)" + tail + "}";
}

// What the debug text shows of each read account: the data form and its contents.
TEST(UiAccountReader, DataFormsAreTriedInOrder) {
  struct Case {
    std::string json;
    const char* debug;
  };
  const Case cases[] = {
      {account(R"("AQID")"),
       R"(UiAccount { lamports: 5, data: LegacyBinary("AQID"), owner: "Own1", executable: false, rent_epoch: 18446744073709551615, space: Some(80) })"},
      {account(R"(["AQID","base64"])"),
       R"(UiAccount { lamports: 5, data: Binary("AQID", Base64), owner: "Own1", executable: false, rent_epoch: 18446744073709551615, space: Some(80) })"},
      {account(R"(["KLUv","base64+zstd"])", ""),
       R"(UiAccount { lamports: 5, data: Binary("KLUv", Base64Zstd), owner: "Own1", executable: false, rent_epoch: 18446744073709551615, space: None })"},
      // An encoding may also be a single-key map with a null value.
      {account(R"(["x",{"jsonParsed":null}])", R"(,"space":null)"),
       R"(UiAccount { lamports: 5, data: Binary("x", JsonParsed), owner: "Own1", executable: false, rent_epoch: 18446744073709551615, space: None })"},
      // A three-element array of a string, any value and an integer is a parsed account.
      {account(R"(["a","b",3])"),
       R"(UiAccount { lamports: 5, data: Json(ParsedAccount { program: "a", parsed: String("b"), space: 3 }), owner: "Own1", executable: false, rent_epoch: 18446744073709551615, space: Some(80) })"},
      {account(
           R"({"program":"spl-token","parsed":{"info":{"owner":"A","amount":[1,2.5]},"type":null},"space":165,"extra":1})"),
       R"(UiAccount { lamports: 5, data: Json(ParsedAccount { program: "spl-token", parsed: Object {"info": Object {"owner": String("A"), "amount": Array [Number(1), Number(2.5)]}, "type": Null}, space: 165 }), owner: "Own1", executable: false, rent_epoch: 18446744073709551615, space: Some(80) })"},
      // A present null is kept as a value.
      {account(R"({"program":"p","parsed":null,"space":0})"),
       R"(UiAccount { lamports: 5, data: Json(ParsedAccount { program: "p", parsed: Null, space: 0 }), owner: "Own1", executable: false, rent_epoch: 18446744073709551615, space: Some(80) })"},
      // The array form of the account itself.
      {R"([1,"d","o",true,2,null])",
       R"(UiAccount { lamports: 1, data: LegacyBinary("d"), owner: "o", executable: true, rent_epoch: 2, space: None })"},
  };
  for (const auto& c : cases) {
    auto v = from_value<UiAccount>(boost::json::parse(c.json));
    ASSERT_TRUE(v.has_value()) << c.json << ": " << v.error().display();
    EXPECT_EQ(tolvik::debug::of(*v), c.debug);
    auto t = from_text<UiAccount>(c.json);
    ASSERT_TRUE(t.has_value()) << c.json << ": " << t.error().display();
    EXPECT_EQ(*t, *v) << c.json;
  }
}

TEST(UiAccountReader, RejectsMalformedAccounts) {
  constexpr const char* kNoMatch = "data did not match any variant of untagged enum UiAccountData";
  struct Case {
    std::string json;
    const char* message;
  };
  const Case cases[] = {
      // Errors inside the data alternatives give way to the union's message.
      {account(R"(["AQID","Base64"])"), kNoMatch},
      {account(R"(["AQID"])"), kNoMatch},
      {account(R"(["AQID","base64","x"])"), kNoMatch},
      {account("7"), kNoMatch},
      {account(R"({"program":"p","parsed":1})"), kNoMatch},
      // Record rules: first missing required key in declaration order, snake_case skipped.
      {R"({"data":"d","executable":false,"rentEpoch":1})", "missing field `lamports`"},
      {R"({"lamports":1,"data":"d","owner":"o","executable":false,"rent_epoch":1})",
       "missing field `rentEpoch`"},
      {R"([1,"d","o",true,2])", "invalid length 5, expected struct UiAccount with 6 elements"},
      {R"([1,"d","o",true,2,null,7])", "invalid length 7, expected fewer elements in array"},
      {"\"acct\"", R"(invalid type: string "acct", expected struct UiAccount)"},
      {account(R"("d")", R"(,"space":-1)"), "invalid value: integer `-1`, expected u64"},
      {R"({"lamports":1.5,"data":"d","owner":"o","executable":false,"rentEpoch":1})",
       "invalid type: floating point `1.5`, expected u64"},
      {R"({"lamports":1,"data":"d","owner":"o","executable":0,"rentEpoch":1})",
       "invalid type: integer `0`, expected a boolean"},
  };
  for (const auto& c : cases) {
    auto r = from_value<UiAccount>(boost::json::parse(c.json));
    ASSERT_FALSE(r.has_value()) << c.json;
    EXPECT_EQ(r.error().display(), c.message) << c.json;
  }
}

}  // namespace
