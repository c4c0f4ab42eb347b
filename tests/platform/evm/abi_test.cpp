#include "platform/evm/abi.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "tests/platform/evm/vectors.hpp"

namespace tolvik::evm::abi {
namespace {

using ::testing::HasSubstr;

std::string canonical(std::string_view type_text) {
  const auto type = parse_type(type_text);
  if (!type) return "<rejected>";
  return canonical_type(Param{"", *type, {}, std::nullopt, false});
}

TEST(AbiType, reads_valid_type_texts) {
  const std::pair<const char*, const char*> cases[] = {
      {"uint", "uint256"},  // aliases take their canonical width
      {"int", "int256"},
      {"fixed", "fixed128x18"},
      {"ufixed", "ufixed128x18"},
      {"uint8", "uint8"},
      {"int256", "int256"},
      {"uint48", "uint48"},
      {"bytes1", "bytes1"},
      {"bytes32", "bytes32"},
      {"bytes", "bytes"},
      {"string", "string"},
      {"address", "address"},
      {"bool", "bool"},
      {"function", "function"},
      {"fixed8x1", "fixed8x1"},
      {"ufixed256x80", "ufixed256x80"},
      {"address[]", "address[]"},
      {"uint[2][]", "uint256[2][]"},  // suffixes keep their order
      {"bytes[][3]", "bytes[][3]"},
      {"tuple[]", "()[]"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(canonical(text), want) << text;
}

TEST(AbiType, rejects_texts_that_are_no_abi_type) {
  const char* cases[] = {
      "",
      "uint7",
      "uint0",
      "uint264",
      "uint08",
      "int9",
      "bytes0",
      "bytes33",
      "bytes01",
      "fixed8x0",
      "fixed8x81",
      "fixed7x1",
      "fixed128",
      "ufixedx18",
      "uint256[0]",
      "uint256[01]",
      "uint256[-1]",
      "uint256[",
      "uint256]",
      "uint256[][",
      "uint256[ ]",
      " uint256",
      "uint256 ",
      "UINT256",
      "(uint256,bool)",
      "address payable",
      "enum",
      "uint256[18446744073709551616]",
  };
  for (const char* text : cases) EXPECT_FALSE(parse_type(text).has_value()) << '"' << text << '"';
}

// Every ABI a real compiler produced reads, entry for entry.
TEST(ReadAbi, reads_every_real_contract_abi) {
  const auto dir = std::filesystem::path(TOLVIK_VECTORS_DIR) / "evm" / "abi";
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string text = testing::read_text(entry.path());
    const auto abi = read_abi(text);
    ASSERT_TRUE(abi.has_value()) << entry.path() << ": " << abi.error().message;
    EXPECT_EQ(abi->items.size(), boost::json::parse(text).as_array().size()) << entry.path();
    ++files;
  }
  EXPECT_GE(files, 7u);
}

TEST(ReadAbi, keeps_entry_details_of_a_real_abi) {
  const auto dir = std::string(TOLVIK_VECTORS_DIR) + "/evm/abi/";
  const auto erc20 = read_abi(testing::read_text(dir + "ERC20.json"));
  ASSERT_TRUE(erc20.has_value());
  const Function* transfer = nullptr;
  const Event* transfer_event = nullptr;
  for (const Item& item : erc20->items) {
    if (const auto* f = std::get_if<Function>(&item); f && f->name == "transfer") transfer = f;
    if (const auto* e = std::get_if<Event>(&item); e && e->name == "Transfer") transfer_event = e;
  }
  ASSERT_NE(transfer, nullptr);
  ASSERT_EQ(transfer->inputs.size(), 2u);
  EXPECT_EQ(canonical_type(transfer->inputs[0]), "address");
  EXPECT_EQ(canonical_type(transfer->inputs[1]), "uint256");
  ASSERT_EQ(transfer->outputs.size(), 1u);
  EXPECT_EQ(canonical_type(transfer->outputs[0]), "bool");
  EXPECT_EQ(transfer->state_mutability, StateMutability::NonPayable);
  ASSERT_NE(transfer_event, nullptr);
  ASSERT_EQ(transfer_event->inputs.size(), 3u);
  EXPECT_TRUE(transfer_event->inputs[0].indexed);
  EXPECT_TRUE(transfer_event->inputs[1].indexed);
  EXPECT_FALSE(transfer_event->inputs[2].indexed);

  const auto proxy = read_abi(testing::read_text(dir + "ERC1967Proxy.json"));
  ASSERT_TRUE(proxy.has_value());
  bool constructor = false;
  bool fallback = false;
  for (const Item& item : proxy->items) {
    if (const auto* c = std::get_if<Constructor>(&item)) {
      constructor = c->state_mutability == StateMutability::Payable && c->inputs.size() == 2;
    }
    if (const auto* f = std::get_if<Fallback>(&item)) {
      fallback = f->state_mutability == StateMutability::Payable;
    }
  }
  EXPECT_TRUE(constructor);
  EXPECT_TRUE(fallback);
}

TEST(ReadAbi, reads_nested_tuples_and_tolerated_omissions) {
  const auto abi = read_abi(R"([
    {"type":"function","name":"f","stateMutability":"view",
     "inputs":[{"name":"o","type":"tuple[2]","internalType":"struct S[2]","components":[
        {"name":"a","type":"uint"},
        {"name":"b","type":"tuple[]","components":[{"type":"address"},{"name":null,"type":"bool[]"}]}]}]},
    {"name":"legacyView","constant":true,"inputs":[]},
    {"name":"legacyPayable","payable":true,"constant":false},
    {"type":"function","name":"flagsLose","stateMutability":"pure","payable":true},
    {"type":"receive","stateMutability":"payable"},
    {"type":"event","name":"E","anonymous":true,"inputs":[{"name":"x","type":"bytes32","indexed":true}]},
    {"type":"error","name":"Bad","inputs":[],"unknownKey":{"anything":[1,2]}}
  ])");
  ASSERT_TRUE(abi.has_value()) << abi.error().message;
  ASSERT_EQ(abi->items.size(), 7u);
  const auto& f = std::get<Function>(abi->items[0]);
  EXPECT_EQ(canonical_type(f.inputs[0]), "(uint256,(address,bool[])[])[2]");
  EXPECT_EQ(f.inputs[0].internal_type, "struct S[2]");
  EXPECT_EQ(f.inputs[0].components[1].components[1].name, "");
  EXPECT_TRUE(f.outputs.empty());
  EXPECT_EQ(std::get<Function>(abi->items[1]).state_mutability, StateMutability::View);
  EXPECT_EQ(std::get<Function>(abi->items[2]).state_mutability, StateMutability::Payable);
  EXPECT_EQ(std::get<Function>(abi->items[3]).state_mutability, StateMutability::Pure);
  EXPECT_EQ(std::get<Receive>(abi->items[4]).state_mutability, StateMutability::Payable);
  const auto& e = std::get<Event>(abi->items[5]);
  EXPECT_TRUE(e.anonymous);
  EXPECT_TRUE(e.inputs[0].indexed);
  EXPECT_EQ(std::get<Error>(abi->items[6]).name, "Bad");
}

TEST(ReadAbi, rejects_what_the_standard_form_rejects) {
  struct Case {
    const char* text;
    const char* message;  // the whole error text
  };
  const Case cases[] = {
      {"", "JSON syntax error: incomplete JSON at line 1 column 1"},
      {"[{\"type\":\"event\",\n  \"name\": x}]",
       "JSON syntax error: syntax error at line 2 column 11"},
      {"[] x", "trailing characters at line 1 column 4"},
      {"[]\n[]", "trailing characters at line 2 column 1"},
      {"{}", "expected a JSON array of ABI entries, found an object"},
      {"[1]", "expected an entry object, found a number at [0]"},
      {R"([{"type":"functoin","name":"f"}])", "unknown entry type \"functoin\" at [0].type"},
      {R"([{"type":7,"name":"f"}])", "expected a string, found a number at [0].type"},
      {R"([{"type":"function","inputs":[]}])", "missing field \"name\" at [0]"},
      {R"([{"type":"event","name":"E","inputs":{}}])",
       "expected an array, found an object at [0].inputs"},
      {R"([{"name":"f","inputs":[{"name":"x","type":"uint7"}]}])",
       "invalid type text \"uint7\" at [0].inputs[0].type"},
      {R"([{"name":"f","inputs":[{"name":"x"}]}])", "missing field \"type\" at [0].inputs[0]"},
      {R"([{"name":"f","inputs":["uint256"]}])",
       "expected a parameter object, found a string at [0].inputs[0]"},
      {R"([{"name":"f","outputs":[{"name":"s","type":"tuple"}]}])",
       "missing field \"components\" of a tuple at [0].outputs[0]"},
      {R"([{"name":"f","inputs":[{"type":"tuple","components":[{"type":"uint9"}]}]}])",
       "invalid type text \"uint9\" at [0].inputs[0].components[0].type"},
      {R"([{"name":"f","stateMutability":"constant"}])",
       "unknown state mutability \"constant\" at [0].stateMutability"},
      {R"([{"name":"f","constant":"yes"}])", "expected a boolean, found a string at [0].constant"},
      {R"([{"type":"event","name":"E","anonymous":1}])",
       "expected a boolean, found a number at [0].anonymous"},
      {R"([{"type":"event","name":"E","inputs":[{"type":"uint8","indexed":"true"}]}])",
       "expected a boolean, found a string at [0].inputs[0].indexed"},
  };
  for (const auto& c : cases) {
    const auto abi = read_abi(c.text);
    ASSERT_FALSE(abi.has_value()) << c.text;
    EXPECT_EQ(abi.error().message, c.message) << c.text;
  }
}

TEST(ReadAbi, accepts_blanks_after_the_value) { EXPECT_TRUE(read_abi(" \t[]\r\n \n").has_value()); }

}  // namespace
}  // namespace tolvik::evm::abi
