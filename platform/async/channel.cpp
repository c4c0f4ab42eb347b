#include "platform/async/channel.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>
#include <deque>
#include <mutex>
#include <utility>

namespace tolvik::async {

struct ChannelState {
  std::mutex mutex;
  std::deque<std::string> queue;
  std::size_t senders = 0;
  bool receiver_alive = true;
  // The timer a suspended recv_many waits on; cancelling it wakes the receiver.
  // Only touched under `mutex` while registered here.
  boost::asio::steady_timer* waiter = nullptr;

  void wake_locked() {
    if (waiter != nullptr) {
      waiter->cancel();
      waiter = nullptr;
    }
  }
};

namespace {

// Clears the registration when recv_many resumes or its frame is destroyed
// (a run time shut down while the receiver waits), so no sender ever touches
// a timer that is gone.
struct WaiterGuard {
  ChannelState& state;
  ~WaiterGuard() {
    const std::lock_guard lock(state.mutex);
    state.waiter = nullptr;
  }
};

}  // namespace

std::pair<Sender, Receiver> Channel::make() {
  auto state = std::make_shared<ChannelState>();
  state->senders = 1;
  return {Sender(state), Receiver(state)};
}

Sender::Sender(std::shared_ptr<ChannelState> s) : state_(std::move(s)) {}

Sender::Sender(const Sender& other) : state_(other.state_) {
  if (state_) {
    const std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
}

Sender& Sender::operator=(const Sender& other) {
  if (this != &other) {
    Sender copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Sender::Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}

Sender& Sender::operator=(Sender&& other) noexcept {
  if (this != &other) {
    Sender old(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

Sender::~Sender() {
  if (!state_) return;
  const std::lock_guard lock(state_->mutex);
  if (--state_->senders == 0) state_->wake_locked();
}

std::expected<void, SendError> Sender::send(std::string text) const {
  if (!state_) return std::unexpected(SendError{std::move(text)});
  const std::lock_guard lock(state_->mutex);
  if (!state_->receiver_alive) return std::unexpected(SendError{std::move(text)});
  state_->queue.push_back(std::move(text));
  state_->wake_locked();
  return {};
}

Receiver::Receiver(std::shared_ptr<ChannelState> s) : state_(std::move(s)) {}

Receiver::Receiver(Receiver&& other) noexcept : state_(std::move(other.state_)) {}

Receiver& Receiver::operator=(Receiver&& other) noexcept {
  if (this != &other) {
    Receiver old(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

Receiver::~Receiver() {
  if (!state_) return;
  std::deque<std::string> dropped;
  {
    const std::lock_guard lock(state_->mutex);
    state_->receiver_alive = false;
    dropped.swap(state_->queue);
  }
}

boost::asio::awaitable<std::optional<std::vector<std::string>>> Receiver::recv_many(
    std::size_t limit) {
  namespace asio = boost::asio;
  if (!state_) co_return std::nullopt;
  ChannelState& st = *state_;
  if (limit == 0) limit = 1;  // a batch of nothing would spin the caller's loop

  for (;;) {
    {
      const std::lock_guard lock(st.mutex);
      if (!st.queue.empty()) {
        const std::size_t n = std::min(limit, st.queue.size());
        std::vector<std::string> batch;
        batch.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
          batch.push_back(std::move(st.queue.front()));
          st.queue.pop_front();
        }
        co_return batch;
      }
      if (st.senders == 0) co_return std::nullopt;
    }

    asio::steady_timer timer(co_await asio::this_coro::executor,
                             asio::steady_timer::time_point::max());
    const WaiterGuard guard{st};
    // The wait is started before the timer is published to senders, and the
    // queue is checked again under the lock, so a text sent in between is
    // never missed and no sender touches the timer while we still do.
    auto token = asio::as_tuple(asio::use_awaitable);
    auto [ec] = co_await asio::async_initiate<decltype(token), void(boost::system::error_code)>(
        [&st, &timer](auto handler) {
          timer.async_wait(std::move(handler));
          const std::lock_guard lock(st.mutex);
          if (!st.queue.empty() || st.senders == 0) {
            timer.cancel();
            return;
          }
          st.waiter = &timer;
        },
        token);
    (void)ec;  // always operation_aborted: the timer never expires on its own

    auto cancel_state = co_await asio::this_coro::cancellation_state;
    if (cancel_state.cancelled() != asio::cancellation_type::none) {
      throw boost::system::system_error(asio::error::operation_aborted);
    }
  }
}

}  // namespace tolvik::async
