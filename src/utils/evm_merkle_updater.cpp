/*
 * Builds the EVM writer at start-up in three checked steps. First, "<chain id>;<url>" items become
 * a map of HTTP transports keyed by chain id. Next, the bank ABI file is read with plain POSIX
 * calls and parsed. Last, the keeper key is parsed to derive its address. Each helper returns an
 * Error, and create stops at the first one, so nothing is built unless every step succeeds.
 */
#include "src/utils/evm_merkle_updater.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/core/debug.hpp"
#include "platform/log/log.hpp"

namespace tolvik::utils::evm_merkle_updater {

namespace {

// Log target of this file's lines.
constexpr std::string_view kTarget = "tolvik::utils::evm_merkle_updater";

// Decimal digits with one optional leading '+'; no '-', no blanks, at most 2^32-1.
std::optional<std::uint32_t> parse_chain_id(std::string_view text) noexcept {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// The chain id is checked before the ';' is looked for, so "abc" reports a bad chain id while "7"
// reports a missing URL. When there is no ';', substr(0, npos) takes the whole item as the id.
std::expected<void, Error> add_transport(std::string_view item,
                                         std::map<std::uint32_t, evm::HttpTransport>& transports) {
  const auto first = item.find(';');
  const std::string_view id_text = item.substr(0, first);
  const auto chain_id = parse_chain_id(id_text);
  if (!chain_id) {
    return std::unexpected(Error(fmt::format(
        "invalid chain id {} in evm_rpc_urls: expected a decimal unsigned 32-bit number",
        debug::quoted(id_text))));
  }
  if (first == std::string_view::npos) {
    return std::unexpected(Error(fmt::format(
        "evm_rpc_urls item {} has no URL: expected <chain id>;<url>", debug::quoted(item))));
  }
  std::string_view url = item.substr(first + 1);
  url = url.substr(0, url.find(';'));
  auto transport = evm::HttpTransport::create(url);
  if (!transport) {
    return std::unexpected(Error(fmt::format("cannot create the JSON-RPC transport of chain {}: {}",
                                             *chain_id, transport.error().message)));
  }
  // A later item with the same chain id replaces the earlier transport.
  transports.insert_or_assign(*chain_id, std::move(*transport));
  return {};
}

// The system's message for the errno value, followed by the number itself.
std::string os_error(int code) {
  return fmt::format("{} (os error {})", std::system_category().message(code), code);
}

// Owns one open descriptor and closes it on destruction, so every return path in read_file
// releases it. Copying is deleted so two owners never close it twice. A negative value is held
// without closing.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const noexcept { return fd_; }

 private:
  int fd_;
};

// Reads the whole file in 64 KiB chunks until read returns 0; short reads simply append fewer
// bytes.
std::expected<std::string, Error> read_file(const std::string& path) {
  const auto cannot_open = [&](int code) {
    return std::unexpected(
        Error(fmt::format("cannot open the ABI file {}: {}", debug::quoted(path), os_error(code))));
  };
  // A NUL byte would silently cut the path short at the system call.
  if (path.find('\0') != std::string::npos) return cannot_open(EINVAL);
  // O_CLOEXEC keeps the descriptor out of any program this process later executes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return cannot_open(errno);
  // Wrapped only after open succeeded, so the negative fd of a failed open is never wrapped.
  const FileDescriptor file(fd);
  std::string content;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      const int code = errno;
      // An interrupted read is retried rather than reported.
      if (code == EINTR) continue;
      return std::unexpected(Error(
          fmt::format("cannot read the ABI file {}: {}", debug::quoted(path), os_error(code))));
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  return content;
}

}  // namespace

EvmMerkleUpdater::EvmMerkleUpdater(std::map<std::uint32_t, evm::HttpTransport> transports,
                                   std::string keeper_keypair, evm::abi::ContractAbi bank_abi,
                                   std::string bank_impl_contract_address,
                                   async::Sender notification_sender, evm::Address keeper_address)
    : transports_(std::move(transports)),
      keeper_keypair_(std::move(keeper_keypair)),
      bank_abi_(std::move(bank_abi)),
      bank_impl_contract_address_(std::move(bank_impl_contract_address)),
      notification_sender_(std::move(notification_sender)),
      keeper_address_(keeper_address) {}

// Empty items are skipped without error. Steps run as transports, then ABI, then key, so a bad key
// is reported only once the chain list and the file are good.
std::expected<EvmMerkleUpdater, Error> EvmMerkleUpdater::create(
    const std::vector<std::string>& evm_rpc_urls, std::string_view evm_keeper_keypair,
    std::string_view abi_file_root_dir, std::string_view evm_bank_impl_contract_address,
    async::Sender notification_sender) {
  std::map<std::uint32_t, evm::HttpTransport> transports;
  for (const std::string& item : evm_rpc_urls) {
    if (item.empty()) continue;
    if (auto added = add_transport(item, transports); !added) {
      return std::unexpected(std::move(added.error()));
    }
  }

  log::info(kTarget, "abi file root dir: {}", abi_file_root_dir);
  // Joined as text: dir "abi/" gives "abi//bank_impl.json", which the system still opens.
  const std::string path = fmt::format("{}/bank_impl.json", abi_file_root_dir);
  auto content = read_file(path);
  if (!content) return std::unexpected(std::move(content.error()));
  // The file's text is parsed as an ABI; a parse error is reported with the same path.
  auto bank_abi = evm::abi::read_abi(*content);
  if (!bank_abi) {
    return std::unexpected(Error(fmt::format("cannot read the ABI file {}: {}", debug::quoted(path),
                                             bank_abi.error().message)));
  }

  const auto key = evm::SecretKey::from_hex(evm_keeper_keypair);
  if (!key) {
    return std::unexpected(
        Error(fmt::format("invalid evm_keeper_keypair: {}", evm::display(key.error()))));
  }

  // The key text is stored as given, next to the address derived from it.
  return EvmMerkleUpdater(std::move(transports), std::string(evm_keeper_keypair),
                          std::move(*bank_abi), std::string(evm_bank_impl_contract_address),
                          std::move(notification_sender), key->address());
}

}  // namespace tolvik::utils::evm_merkle_updater
