/*
 * Turns a grant's JSON text into a Grant, or into a failure whose text starts with "invalid grant:
 * ". parse_grant parses the text and hands the document to read_grant, which fills one Grant from
 * windows, pages, permissions and facility scopes in that order and stops at the first failure, so
 * a partly filled Grant is not returned. Bad values come back as failed Results, while missing
 * required keys and wrong JSON types surface as exceptions from the JSON library. Only parse_grant
 * catches those, so the helpers must run beneath it.
 */
#include "policy/grant.h"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "support/text.h"

namespace vurn::policy {
namespace {

using nlohmann::json;

// The program's permission manifest: its own commands are opened by name,
// like the facilities' commands.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> program_permissions = {{
    {"allow-print-page", "print_page"},
    {"allow-save-file", "save_file"},
}};

// A key with the "plugin:" prefix is returned unchanged. Any other text must be a name in the
// table: "allow-save-file" gives "save_file", while "save_file" itself fails.
Result<std::string> command_key(const std::string& permission) {
  if (permission.starts_with("plugin:")) return permission;
  for (auto [name, key] : program_permissions)
    if (permission == name) return std::string(key);
  return fail(fill("unknown permission {}", {permission}));
}

Result<std::vector<Glob>> compile_globs(const json& patterns) {
  std::vector<Glob> globs;
  for (const auto& text : patterns) {
    auto glob = Glob::compile(text.get<std::string>());
    if (!glob) return fail(glob.error());
    globs.push_back(std::move(*glob));
  }
  return globs;
}

// A missing "app" and a false one differ: the first admits the default handler, the second becomes
// a rule that admits nothing. A null "app" fails, being neither boolean nor string.
Result<ApplicationRule> application_rule(const json& entry) {
  auto it = entry.find("app");
  if (it == entry.end()) return DefaultHandlerOnly{};
  if (it->is_boolean()) return ApplicationRule{it->get<bool>()};
  if (it->is_string()) return ApplicationRule{it->get<std::string>()};
  return fail("app must be a program name or true/false");
}

Result<std::vector<ScopeEntry>> scope_entries(const json& list) {
  std::vector<ScopeEntry> entries;
  for (const auto& item : list) {
    auto url = Glob::compile(item.at("url").get<std::string>());
    if (!url) return fail(url.error());
    auto app = application_rule(item);
    if (!app) return fail(app.error());
    entries.push_back({std::move(*url), std::move(*app)});
  }
  return entries;
}

Result<void> read_pages(const json& pages, Grant& grant) {
  for (const auto& page : pages) {
    auto kind = page.get<std::string>();
    if (kind == "local")
      grant.local_pages = true;
    else if (kind == "service")
      grant.service_pages = true;
    else
      return fail(fill("unknown kind of page {}", {kind}));
  }
  // Both flags start false, so this catches an empty list; a kind listed twice just sets its flag
  // again.
  if (!grant.local_pages && !grant.service_pages) return fail("no pages");
  return {};
}

Result<void> read_scopes(const json& scopes, Grant& grant) {
  if (!scopes.is_object()) return fail("facility_scopes must be an object");
  for (const auto& [facility, lists] : scopes.items()) {
    // A missing list reads as empty, so without "allow" this facility gets no entry that could
    // admit a URL.
    auto allowed = scope_entries(lists.value("allow", json::array()));
    if (!allowed) return fail(allowed.error());
    auto denied = scope_entries(lists.value("deny", json::array()));
    if (!denied) return fail(denied.error());
    grant.facility_scopes[facility] = {std::move(*allowed), std::move(*denied)};
  }
  return {};
}

Result<Grant> read_grant(const json& doc) {
  Grant grant;
  auto windows = compile_globs(doc.at("windows"));
  if (!windows) return fail(windows.error());
  grant.windows = std::move(*windows);
  if (auto ok = read_pages(doc.at("pages"), grant); !ok) return fail(ok.error());
  for (const auto& permission : doc.at("permissions")) {
    auto key = command_key(permission.get<std::string>());
    if (!key) return fail(key.error());
    grant.command_keys.push_back(std::move(*key));
  }
  if (auto ok = read_scopes(doc.value("facility_scopes", json::object()), grant); !ok)
    return fail(ok.error());
  return grant;
}

}  // namespace

Result<Grant> parse_grant(std::string_view text) {
  auto grant = [&]() -> Result<Grant> {
    try {
      return read_grant(json::parse(text));
    } catch (const json::exception& e) {
      return fail(e.what());
    }
  }();
  if (!grant) return fail(fill("invalid grant: {}", {grant.error()}));
  return grant;
}

}  // namespace vurn::policy
