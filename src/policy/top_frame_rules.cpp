#include "policy/top_frame_rules.h"

#include <nlohmann/json.hpp>

namespace vurn::policy {
namespace {

std::string regex_escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::string_view(".^$*+?()[]{}|\\/").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string top_frame_content_rules(std::string_view service_host) {
  // The engine's rule syntax has no alternation: the host must be followed
  // by a port, a path, a query or a fragment, so "host.evil.test" and
  // "host." never pass.
  std::string allowed =
      "^https?://([^/?#@]*@)?([^/?#@]*\\.)?" + regex_escape(service_host) + "(:[0-9]+)?[/?#]";
  nlohmann::json rules = nlohmann::json::array({
      {{"trigger",
        {{"url-filter", ".*"}, {"resource-type", {"document"}}, {"load-context", {"top-frame"}}}},
       {"action", {{"type", "block"}}}},
      {{"trigger",
        {{"url-filter", allowed},
         {"resource-type", {"document"}},
         {"load-context", {"top-frame"}}}},
       {"action", {{"type", "ignore-previous-rules"}}}},
  });
  return rules.dump();
}

}  // namespace vurn::policy
