// A call's answer for the case that the work meant to answer it is dropped
// unfinished, such as a dialog completion that is never called because the
// dialog could not be shown.
#pragma once

#include <nlohmann/json.hpp>

#include "bridge/responder.h"

namespace vurn::commands {

class FallbackAnswer {
 public:
  FallbackAnswer(bridge::Responder responder, nlohmann::json fallback)
      : responder_(std::move(responder)), fallback_(std::move(fallback)) {}
  // Ignored when the call has been answered already.
  ~FallbackAnswer() { responder_.resolve(fallback_); }
  FallbackAnswer(const FallbackAnswer&) = delete;
  FallbackAnswer& operator=(const FallbackAnswer&) = delete;

  const bridge::Responder& responder() const { return responder_; }

 private:
  bridge::Responder responder_;
  nlohmann::json fallback_;
};

}  // namespace vurn::commands
