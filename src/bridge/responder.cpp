#include "bridge/responder.h"

#include <nlohmann/json.hpp>

namespace vurn::bridge {
namespace {

// Texts that end up here may hold bytes from outside that are not UTF-8 (a
// command name, a broken response body): they are written with replacement
// characters rather than failing the answer.
template <class Json>
std::string json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

struct Responder::State {
  PostToMain post;
  std::shared_ptr<shell::ReplySink> sink;
  std::atomic<bool> used{false};
};

Responder::Responder(PostToMain post, std::shared_ptr<shell::ReplySink> sink)
    : state_(std::make_shared<State>()) {
  state_->post = std::move(post);
  state_->sink = std::move(sink);
}

bool Responder::claim() const {
  return state_ && !state_->used.exchange(true, std::memory_order_acq_rel);
}

bool Responder::answered() const {
  return state_ && state_->used.load(std::memory_order_acquire);
}

void Responder::deliver(std::function<void(shell::ReplySink&)> act) const {
  if (!claim() || !state_->sink) return;
  auto sink = state_->sink;
  auto run = [sink, act = std::move(act)] { act(*sink); };
  if (!state_->post || !state_->post(run)) {
    // The loop is gone: nobody is left to read the answer.
  }
}

void Responder::answer(bool success, std::string json) const {
  deliver([success, json = std::move(json)](shell::ReplySink& sink) mutable {
    sink.answer(success, std::move(json));
  });
}

void Responder::resolve(const nlohmann::json& value) const { answer(true, json_text(value)); }

void Responder::resolve_ordered(const nlohmann::ordered_json& value) const {
  answer(true, json_text(value));
}

void Responder::reject(const std::string& error) const {
  answer(false, json_text(nlohmann::json(error)));
}

void Responder::refuse(const std::string& reason) const {
  deliver([reason](shell::ReplySink& sink) { sink.refuse(reason); });
}

void Responder::drop() const {
  deliver([](shell::ReplySink& sink) { sink.drop(); });
}

}  // namespace vurn::bridge
