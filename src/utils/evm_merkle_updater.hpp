// The EVM writer: what a writer of the merkle root state to EVM chains works
// with. It is built once at start-up and then only held; nothing reads it, it
// sends no request, encodes no call and signs nothing. Building it is a
// start-up gate: a malformed chain list, a missing or malformed ABI file or an
// invalid keeper key ends the process.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/async/channel.hpp"
#include "platform/core/error.hpp"
#include "platform/evm/abi.hpp"
#include "platform/evm/secret_key.hpp"
#include "platform/evm/transport.hpp"

namespace tolvik::utils::evm_merkle_updater {

class EvmMerkleUpdater {
 public:
  // Builds the writer:
  //  1. each non-empty item of `evm_rpc_urls`, in order, is "<chain id>;<url>[;ignored...]";
  //     the chain id is decimal digits with an optional leading '+', at most
  //     4294967295; one transport per chain id, a later item replacing an earlier one;
  //  2. logs INFO "abi file root dir: <dir>", then reads the ABI from
  //     `abi_file_root_dir` + "/bank_impl.json" (joined as texts, not normalised);
  //  3. reads `evm_keeper_keypair` as 64 hex digits and derives the keeper address.
  // The first failure ends the build; its text names the cause (the chain id,
  // the item, the URL error, the file and the OS error, the JSON error, or that
  // the keeper key is invalid) and never contains the keeper key.
  [[nodiscard]] static std::expected<EvmMerkleUpdater, Error> create(
      const std::vector<std::string>& evm_rpc_urls, std::string_view evm_keeper_keypair,
      std::string_view abi_file_root_dir, std::string_view evm_bank_impl_contract_address,
      async::Sender notification_sender);

  [[nodiscard]] const std::map<std::uint32_t, evm::HttpTransport>& transports() const noexcept {
    return transports_;
  }
  // The key text as configured; never to be logged.
  [[nodiscard]] const std::string& keeper_keypair() const noexcept { return keeper_keypair_; }
  [[nodiscard]] const evm::abi::ContractAbi& bank_abi() const noexcept { return bank_abi_; }
  [[nodiscard]] const std::string& bank_impl_contract_address() const noexcept {
    return bank_impl_contract_address_;
  }
  [[nodiscard]] const async::Sender& notification_sender() const noexcept {
    return notification_sender_;
  }
  [[nodiscard]] const evm::Address& keeper_address() const noexcept { return keeper_address_; }

 private:
  EvmMerkleUpdater(std::map<std::uint32_t, evm::HttpTransport> transports,
                   std::string keeper_keypair, evm::abi::ContractAbi bank_abi,
                   std::string bank_impl_contract_address, async::Sender notification_sender,
                   evm::Address keeper_address);

  std::map<std::uint32_t, evm::HttpTransport> transports_;
  std::string keeper_keypair_;
  evm::abi::ContractAbi bank_abi_;
  std::string bank_impl_contract_address_;
  async::Sender notification_sender_;
  evm::Address keeper_address_;
};

}  // namespace tolvik::utils::evm_merkle_updater
