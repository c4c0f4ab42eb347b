// An unbounded first-in-first-out queue of texts: many senders, one receiver.
//
// Sending never blocks and fails only when the receiver is gone. The queue is
// closed for the receiver when the last sender is released. Safe to use from
// any thread.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

namespace tolvik::async {

// Display text "channel closed".
struct SendError {
  std::string text;  // the text that could not be sent, handed back
};
inline const char* display(const SendError&) { return "channel closed"; }

struct ChannelState;

class Sender {
 public:
  Sender(const Sender&);
  Sender& operator=(const Sender&);
  Sender(Sender&&) noexcept;
  Sender& operator=(Sender&&) noexcept;
  ~Sender();

  std::expected<void, SendError> send(std::string text) const;

 private:
  friend struct Channel;
  explicit Sender(std::shared_ptr<ChannelState> s);
  std::shared_ptr<ChannelState> state_;
};

class Receiver {
 public:
  Receiver(Receiver&&) noexcept;
  Receiver& operator=(Receiver&&) noexcept;
  ~Receiver();  // senders fail from now on

  // Waits until at least one text is queued, then takes up to `limit` texts
  // in order. nullopt: the queue is closed (every sender released) and empty.
  // A limit of 0 counts as 1. One recv_many at a time. Destroying the waiting
  // coroutine (its run time shut down) is safe; a cancelled wait throws
  // boost::system::system_error(operation_aborted) as Asio operations do.
  [[nodiscard]] boost::asio::awaitable<std::optional<std::vector<std::string>>> recv_many(
      std::size_t limit);

 private:
  friend struct Channel;
  explicit Receiver(std::shared_ptr<ChannelState> s);
  std::shared_ptr<ChannelState> state_;
};

struct Channel {
  static std::pair<Sender, Receiver> make();
};

}  // namespace tolvik::async
