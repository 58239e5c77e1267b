#include "bridge/uploads.h"

#include <atomic>
#include <exception>

#include "bridge/invoke_key.h"
#include "support/large_pages.h"

namespace vurn::bridge {

void Upload::add(shell::SharedBytes part, std::function<void()> joined) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(part), std::move(joined)});
    if (draining_) return;
    draining_ = true;
  }
  spawn_([self = shared_from_this()] { self->drain(); });
}

bool Upload::complete() const {
  std::lock_guard lock(mutex_);
  return !draining_;
}

void Upload::when_complete(std::function<void()> then) {
  {
    std::lock_guard lock(mutex_);
    if (draining_) {
      waiting_.push_back(std::move(then));
      return;
    }
  }
  then();
}

void Upload::drain() {
  for (;;) {
    Pending next;
    {
      std::lock_guard lock(mutex_);
      next = std::move(queue_.front());
      queue_.pop_front();
    }
    // The part is let go here too, on the worker: unmapped or freed.
    join(std::move(next.part));
    std::vector<std::function<void()>> done;
    bool last;
    {
      // Complete before the last part is answered: the page sends its call
      // once it has that answer.
      std::lock_guard lock(mutex_);
      last = queue_.empty();
      if (last) {
        draining_ = false;
        done.swap(waiting_);
      }
    }
    next.joined();
    for (auto& then : done) then();
    if (last) return;
  }
}

void Upload::join(shell::SharedBytes part) {
  if (bytes_.empty()) {
    if (part.size() >= expected_size_) {
      bytes_ = std::move(part).take_string();  // the whole upload in one part
      return;
    }
    // Sized once, so a large upload is never copied while it grows. The size
    // is the page's word: when it cannot be had, the upload grows as it comes.
    try {
      bytes_.reserve(expected_size_);
      support::prefer_large_pages(bytes_.data(), bytes_.capacity());
    } catch (const std::exception&) {
    }
  }
  bytes_.append(part.view());
}

void when_all_complete(const std::vector<std::shared_ptr<Upload>>& uploads,
                       std::function<void()> then) {
  // One count for each upload and one for this call, so that `then` cannot
  // run before every upload has been asked.
  struct Countdown {
    std::atomic<std::size_t> left;
    std::function<void()> then;
  };
  auto countdown = std::make_shared<Countdown>(uploads.size() + 1, std::move(then));
  auto one_done = [countdown] {
    if (--countdown->left == 0) countdown->then();
  };
  for (const auto& upload : uploads) upload->when_complete(one_done);
  one_done();
}

Uploads::Uploads(Spawn spawn) : spawn_(std::move(spawn)) {}

Uploads::Key Uploads::key(std::string_view window, std::string_view origin, std::string_view id) {
  return {std::string(window), std::string(origin), std::string(id)};
}

std::string Uploads::open(std::string_view window, std::string_view origin,
                          std::size_t expected_size) {
  std::string id = random_token();
  uploads_.emplace(key(window, origin, id), std::make_shared<Upload>(spawn_, expected_size));
  return id;
}

bool Uploads::append(std::string_view window, std::string_view origin, std::string_view id,
                     shell::SharedBytes part, std::function<void()> joined) {
  auto it = uploads_.find(key(window, origin, id));
  if (it == uploads_.end()) return false;
  it->second->add(std::move(part), std::move(joined));
  return true;
}

std::shared_ptr<Upload> Uploads::take(std::string_view window, std::string_view origin,
                                      std::string_view id) {
  auto it = uploads_.find(key(window, origin, id));
  if (it == uploads_.end()) return nullptr;
  auto upload = std::move(it->second);
  uploads_.erase(it);
  return upload;
}

void Uploads::forget(std::string_view window) {
  // Their memory is let go on a worker: hundreds of megabytes take a while.
  std::vector<std::shared_ptr<Upload>> gone;
  std::erase_if(uploads_, [&](auto& entry) {
    if (std::get<0>(entry.first) != window) return false;
    gone.push_back(std::move(entry.second));
    return true;
  });
  if (!gone.empty()) spawn_([gone = std::move(gone)] {});
}

}  // namespace vurn::bridge
