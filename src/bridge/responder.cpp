#include "bridge/responder.h"

#include <string_view>

#include <nlohmann/json.hpp>

#include "codec/hex.h"

namespace vurn::bridge {
namespace {

// Texts that end up here may hold bytes from outside that are not UTF-8 (a
// command name, a broken response body): they are written with replacement
// characters rather than failing the answer.
template <class Json>
std::string json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A lone surrogate in a page's string reaches the native side in its WTF-8
// form (ED A0..BF 80..BF); an error text that repeats such a string (a
// command name) gives it back as its \u escape, so that the page reads the
// very string it sent. Everything else is written as json_text writes it.
std::string json_string(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  auto flush = [&](std::size_t end) {
    std::string piece = json_text(nlohmann::json(std::string(text.substr(start, end - start))));
    out.append(piece, 1, piece.size() - 2);  // without its quotes
  };
  out += '"';
  for (std::size_t at = 0; at + 2 < text.size(); ++at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    if (byte(0) != 0xED || (byte(1) & 0xE0) != 0xA0 || (byte(2) & 0xC0) != 0x80) continue;
    flush(at);
    unsigned unit = 0xD000 | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    out += "\\u";
    codec::append_hex_digits(out, unit, 4);
    at += 2;
    start = at + 1;
  }
  flush(text.size());
  out += '"';
  return out;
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

bool Responder::answered() const { return state_ && state_->used.load(std::memory_order_acquire); }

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

void Responder::reject(const std::string& error) const { answer(false, json_string(error)); }

void Responder::refuse(const std::string& reason) const {
  deliver([reason](shell::ReplySink& sink) { sink.refuse(reason); });
}

void Responder::drop() const {
  deliver([](shell::ReplySink& sink) { sink.drop(); });
}

}  // namespace vurn::bridge
