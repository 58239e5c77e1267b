// What the program and its file dialog helper (vurn-file-dialog) say to each
// other: the request as one line of JSON on the helper's standard input, then
// the line "show" once the dialog is to be shown (the helper builds it in
// between), and the answer as one line of JSON on its standard output.
// Paths are bytes on Linux, not always UTF-8, so they travel as text with
// every byte outside printable ASCII, and '%', written as "%XX". Text only:
// no GLib, no display.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/hex.h"
#include "codec/json_fields.h"
#include "codec/json_reader.h"
#include "shell/dialogs.h"
#include "support/result.h"

namespace vurn::shell::gtk {

inline constexpr std::string_view file_dialog_helper_name = "vurn-file-dialog";
// The line, after the request, that has the helper show its dialog.
inline constexpr std::string_view file_dialog_show_line = "show";

namespace messages_detail {

inline constexpr std::string_view bad_request = "the file dialog request is not valid";
inline constexpr std::string_view bad_answer = "the file dialog answer is not valid";
inline constexpr std::string_view unencodable_request =
    "the file dialog request has text that is not UTF-8";

inline constexpr std::array<std::pair<FileDialogKind, std::string_view>, 5> kind_names{{
    {FileDialogKind::open_file, "open_file"},
    {FileDialogKind::open_files, "open_files"},
    {FileDialogKind::open_folder, "open_folder"},
    {FileDialogKind::open_folders, "open_folders"},
    {FileDialogKind::save, "save"},
}};

inline std::string_view kind_name(FileDialogKind kind) {
  for (auto [k, name] : kind_names)
    if (k == kind) return name;
  return "open_file";
}

inline std::optional<FileDialogKind> kind_named(std::string_view name) {
  for (auto [kind, n] : kind_names)
    if (n == name) return kind;
  return std::nullopt;
}

// A field that is absent or null is "not given"; one of another type than
// asked for makes the whole message invalid.
template <class T>
bool read_field(Result<std::optional<T>> field, std::optional<T>& out) {
  if (!field) return false;
  if (*field) out = std::move(**field);
  return true;
}

inline std::optional<std::vector<FileFilter>> read_filters(const nlohmann::json& object) {
  std::vector<FileFilter> filters;
  const auto* list = codec::json::optional_member(object, "filters");
  if (!list) return filters;
  if (!list->is_array()) return std::nullopt;
  for (const auto& item : *list) {
    if (!item.is_object()) return std::nullopt;
    auto name = codec::json::required_string(item, "name");
    auto extensions = codec::json::optional_strings(item, "extensions");
    if (!name || !extensions || !*extensions) return std::nullopt;
    filters.push_back({std::move(*name), std::move(**extensions)});
  }
  return filters;
}

inline std::optional<nlohmann::json> parse_object(std::string_view line) {
  auto parsed = codec::read_json(line);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return std::move(*parsed);
}

}  // namespace messages_detail

// Every byte outside printable ASCII, and '%' itself, as "%XX".
inline std::string encode_path_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char byte : bytes) {
    if (byte >= 0x20 && byte < 0x7F && byte != '%')
      out += static_cast<char>(byte);
    else
      codec::append_percent_escape(out, byte);
  }
  return out;
}

// The bytes back; a '%' without two hex digits after it is no path text.
inline std::optional<std::string> decode_path_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    int high = codec::hex_value(text[i + 1]);
    int low = codec::hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// One line, ending in "\n". The owner does not travel: the helper's dialogs
// have none.
inline Result<std::string> encode_file_dialog_request(const FileDialogRequest& request) {
  nlohmann::json message{
      {"kind", messages_detail::kind_name(request.kind)},
      {"all_files_when_unfiltered", request.all_files_when_unfiltered},
      {"confirm_overwrite", request.confirm_overwrite},
  };
  if (request.title) message["title"] = *request.title;
  if (request.default_path)
    message["default_path"] = encode_path_text(request.default_path->native());
  if (request.suggested_name) message["suggested_name"] = *request.suggested_name;
  if (request.default_extension) message["default_extension"] = *request.default_extension;
  if (request.can_create_directories)
    message["can_create_directories"] = *request.can_create_directories;
  auto& filters = message["filters"] = nlohmann::json::array();
  for (const auto& filter : request.filters)
    filters.push_back({{"name", filter.name}, {"extensions", filter.extensions}});
  try {
    return message.dump() + "\n";
  } catch (const nlohmann::json::type_error&) {
    return fail(std::string(messages_detail::unencodable_request));
  }
}

inline Result<FileDialogRequest> decode_file_dialog_request(std::string_view line) {
  using namespace messages_detail;
  auto message = parse_object(line);
  if (!message) return fail(std::string(bad_request));
  FileDialogRequest request;
  std::optional<std::string> kind, default_path;
  std::optional<bool> all_files, confirm;
  auto filters = read_filters(*message);
  auto text = [&](const char* key, std::optional<std::string>& out) {
    return read_field(codec::json::optional_string(*message, key), out);
  };
  auto flag = [&](const char* key, std::optional<bool>& out) {
    return read_field(codec::json::optional_bool(*message, key), out);
  };
  bool read = filters && text("kind", kind) && kind && kind_named(*kind) &&
              text("title", request.title) && text("default_path", default_path) &&
              text("suggested_name", request.suggested_name) &&
              text("default_extension", request.default_extension) &&
              flag("can_create_directories", request.can_create_directories) &&
              flag("all_files_when_unfiltered", all_files) && flag("confirm_overwrite", confirm);
  if (!read) return fail(std::string(bad_request));
  request.kind = *kind_named(*kind);
  request.filters = std::move(*filters);
  request.all_files_when_unfiltered = all_files.value_or(false);
  request.confirm_overwrite = confirm.value_or(true);
  if (default_path) {
    auto bytes = decode_path_text(*default_path);
    if (!bytes) return fail(std::string(bad_request));
    request.default_path = std::filesystem::path(std::move(*bytes));
  }
  return request;
}

// One line, ending in "\n": {"chosen": [{"path": ...} or {"url": ...}, ...]},
// or {"chosen": null} when the dialog was cancelled.
inline std::string encode_file_dialog_answer(
    const std::optional<std::vector<FileLocation>>& chosen) {
  nlohmann::json message{{"chosen", nullptr}};
  if (chosen) {
    auto& list = message["chosen"] = nlohmann::json::array();
    for (const auto& location : *chosen) {
      if (location.is_local())
        list.push_back({{"path", encode_path_text(location.path.native())}});
      else
        list.push_back({{"url", encode_path_text(location.url)}});
    }
  }
  return message.dump() + "\n";
}

inline Result<std::optional<std::vector<FileLocation>>> decode_file_dialog_answer(
    std::string_view line) {
  using namespace messages_detail;
  auto message = parse_object(line);
  if (!message || !message->contains("chosen")) return fail(std::string(bad_answer));
  const auto& chosen = message->at("chosen");
  if (chosen.is_null()) return std::optional<std::vector<FileLocation>>();
  if (!chosen.is_array()) return fail(std::string(bad_answer));
  std::vector<FileLocation> locations;
  for (const auto& item : chosen) {
    bool is_path = item.is_object() && item.size() == 1 && item.contains("path");
    bool is_url = item.is_object() && item.size() == 1 && item.contains("url");
    if (!is_path && !is_url) return fail(std::string(bad_answer));
    const auto& text = item.at(is_path ? "path" : "url");
    auto bytes = text.is_string() ? decode_path_text(text.get<std::string>()) : std::nullopt;
    if (!bytes || bytes->empty()) return fail(std::string(bad_answer));
    FileLocation location;
    if (is_path)
      location.path = std::move(*bytes);
    else
      location.url = std::move(*bytes);
    locations.push_back(std::move(location));
  }
  return std::optional<std::vector<FileLocation>>(std::move(locations));
}

}  // namespace vurn::shell::gtk
