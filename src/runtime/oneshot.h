// A one-shot channel: one value sent from one side to the other, once. The
// receiver either blocks until it arrives or leaves a callback for it. When
// every copy of the sender is gone without sending, the receiver gets none.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vurn::runtime {

namespace detail {

template <class T>
class Channel {
 public:
  using Callback = std::function<void(std::optional<T>)>;

  // The first outcome wins; later ones are ignored.
  void complete(std::optional<T> outcome) {
    Callback callback;
    {
      std::lock_guard lock(mutex_);
      if (done_) return;
      done_ = true;
      if (callback_)
        callback = std::move(callback_);
      else
        outcome_ = std::move(outcome);
    }
    if (callback)
      callback(std::move(outcome));
    else
      ready_.notify_all();
  }

  std::optional<T> wait() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return done_; });
    return std::move(outcome_);
  }

  // As wait(), but none once LIMIT has passed.
  std::optional<T> wait_for(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_for(lock, limit, [this] { return done_; })) return std::nullopt;
    return std::move(outcome_);
  }

  void then(Callback callback) {
    std::unique_lock lock(mutex_);
    if (!done_) {
      callback_ = std::move(callback);
      return;
    }
    auto outcome = std::move(outcome_);
    lock.unlock();
    callback(std::move(outcome));
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  bool done_ = false;
  std::optional<T> outcome_;
  Callback callback_;
};

// Held by every copy of a sender; closes the channel when the last one goes.
template <class T>
struct SenderToken {
  explicit SenderToken(std::shared_ptr<Channel<T>> c) : channel(std::move(c)) {}
  ~SenderToken() { channel->complete(std::nullopt); }
  SenderToken(const SenderToken&) = delete;
  SenderToken& operator=(const SenderToken&) = delete;
  std::shared_ptr<Channel<T>> channel;
};

}  // namespace detail

// Copyable, so that it fits in a std::function; all copies share one send.
template <class T>
class OneShotSender {
 public:
  explicit OneShotSender(std::shared_ptr<detail::Channel<T>> channel)
      : token_(std::make_shared<detail::SenderToken<T>>(std::move(channel))) {}
  void send(T value) const { token_->channel->complete(std::move(value)); }

 private:
  std::shared_ptr<detail::SenderToken<T>> token_;
};

template <class T>
class OneShotReceiver {
 public:
  explicit OneShotReceiver(std::shared_ptr<detail::Channel<T>> channel)
      : channel_(std::move(channel)) {}

  // Blocks the calling thread until a value arrives or the senders are gone.
  std::optional<T> wait() && { return channel_->wait(); }
  // As wait(), giving up after LIMIT.
  std::optional<T> wait_for(std::chrono::milliseconds limit) && {
    return channel_->wait_for(limit);
  }

  // Calls `callback` once with the outcome: at once if it is already there,
  // otherwise on the thread that sends it or drops the last sender.
  void then(std::function<void(std::optional<T>)> callback) && {
    channel_->then(std::move(callback));
  }

 private:
  std::shared_ptr<detail::Channel<T>> channel_;
};

template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> oneshot() {
  auto channel = std::make_shared<detail::Channel<T>>();
  return {OneShotSender<T>(channel), OneShotReceiver<T>(channel)};
}

}  // namespace vurn::runtime
