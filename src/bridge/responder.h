// The one-shot answer channel of a page call. Copies share one state; the
// first answer wins and later ones are ignored. Usable from any thread: the
// answer is carried to the main thread, where the backend delivers it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "shell/page_call.h"

namespace vurn::bridge {

using PostToMain = std::function<bool(std::function<void()>)>;

class Responder {
 public:
  Responder() = default;  // answers go nowhere
  Responder(PostToMain post, std::shared_ptr<shell::ReplySink> sink);

  void resolve(const nlohmann::json& value) const;
  // For answers whose members keep the order they were written in.
  void resolve_ordered(const nlohmann::ordered_json& value) const;
  // Every error value of this program is a JSON string.
  void reject(const std::string& error) const;
  // Transport-level refusal (plain text, not JSON).
  void refuse(const std::string& reason) const;
  // No answer at all; the page's call stays pending.
  void drop() const;

  bool answered() const;

 private:
  struct State;
  bool claim() const;
  void answer(bool success, std::string json) const;
  void deliver(std::function<void(shell::ReplySink&)> act) const;

  std::shared_ptr<State> state_;
};

}  // namespace vurn::bridge
