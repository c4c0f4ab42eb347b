/*
 * Keeps idle kept-alive connections per key and hands back the freshest usable one. put appends to
 * the key's list, so each list runs from oldest to newest, and take pops from the back. The first
 * put for a context registers the pool with that context's PoolRegistry, whose shutdown calls
 * drop_context while the reactor still exists. Connections to close are moved into a local vector
 * and destroyed after the mutex is released.
 */
#include "platform/http/pool.hpp"

#include <algorithm>

#include <boost/asio/execution_context.hpp>

namespace tolvik::http::detail {
namespace {

namespace asio = boost::asio;

// Lives in each execution context that has pooled connections, so that they
// are closed before the context's reactor goes away.
class PoolRegistry final : public asio::execution_context::service {
 public:
  static asio::execution_context::id id;

  explicit PoolRegistry(asio::execution_context& context) : service(context) {}

  void add(std::weak_ptr<IdlePool> pool) {
    const std::lock_guard lock(mutex_);
    // Pools already destroyed are pruned on each add, so the list does not grow as pools come and
    // go.
    std::erase_if(pools_, [](const std::weak_ptr<IdlePool>& p) { return p.expired(); });
    pools_.push_back(std::move(pool));
  }

 private:
  void shutdown() override {
    std::vector<std::weak_ptr<IdlePool>> pools;
    {
      const std::lock_guard lock(mutex_);
      // Swapped out under the lock and used without it. drop_context takes the pool's mutex, and
      // put calls add only after releasing that mutex, so neither lock is held while the other is
      // taken.
      pools.swap(pools_);
    }
    for (const auto& weak : pools) {
      if (auto pool = weak.lock()) pool->drop_context(&context());
    }
  }

  std::mutex mutex_;
  std::vector<std::weak_ptr<IdlePool>> pools_;
};

asio::execution_context::id PoolRegistry::id;

}  // namespace

ConnectionPtr IdlePool::take(const PoolKey& key) {
  std::vector<Idle> closed;
  ConnectionPtr found;
  {
    const std::lock_guard lock(mutex_);
    const auto it = idle_.find(key);
    if (it == idle_.end()) return nullptr;
    auto& list = it->second;
    const auto now = Clock::now();
    // Parked in time order: once the newest is too old, all are.
    while (!list.empty()) {
      Idle entry = std::move(list.back());
      list.pop_back();
      // With a 5 s time-out and entries parked at 0 s, 5 s and 9 s, at 12 s the 9 s entry is
      // returned if open. If it is not, the 5 s entry is 7 s old, so it and the 0 s entry are
      // closed.
      if (now - entry.since > idle_timeout_) {
        closed.push_back(std::move(entry));
        for (auto& older : list) closed.push_back(std::move(older));
        list.clear();
        break;
      }
      if (idle_and_open(*entry.connection)) {
        found = std::move(entry.connection);
        break;
      }
      closed.push_back(std::move(entry));
    }
    // Keeps the map free of keys with empty lists.
    if (list.empty()) idle_.erase(it);
  }
  return found;  // `closed` is released here, outside the lock
}

void IdlePool::put(const PoolKey& key, ConnectionPtr connection) {
  bool register_context = false;
  std::vector<Idle> closed;
  {
    const std::lock_guard lock(mutex_);
    auto& list = idle_[key];
    const auto now = Clock::now();
    const auto fresh = std::find_if(list.begin(), list.end(),
                                    [&](const Idle& e) { return now - e.since <= idle_timeout_; });
    // Stale entries sit at the front: with entries parked at 0 s, 5 s and 9 s and a 5 s time-out
    // at 12 s, the first two are moved out.
    std::move(list.begin(), fresh, std::back_inserter(closed));
    list.erase(list.begin(), fresh);
    list.push_back(Idle{std::move(connection), now});
    // True only the first time this pool parks a connection of this context, or the first time
    // since drop_context forgot it.
    register_context = registered_.insert(key.context).second;
  }
  if (register_context) {
    asio::use_service<PoolRegistry>(*key.context).add(weak_from_this());
  }
}

void IdlePool::drop_context(asio::execution_context* context) noexcept {
  std::vector<Idle> closed;
  {
    const std::lock_guard lock(mutex_);
    registered_.erase(context);
    for (auto it = idle_.begin(); it != idle_.end();) {
      if (it->first.context == context) {
        for (auto& e : it->second) closed.push_back(std::move(e));
        it = idle_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

}  // namespace tolvik::http::detail
