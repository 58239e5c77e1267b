/*
 * Decodes the `options` argument of the open and save commands into file dialog requests. A small
 * reader class checks the type of each member and reports a bare reason; the two public functions
 * wrap that reason into the invalid-argument text. What both dialogs share is read first, then
 * each function adds its own members and the dialog kind. Decoding stops at the first error, so
 * the order of the reads decides which one the page sees.
 */
#include "commands/file_dialog_options.h"

#include "bridge/arguments.h"
#include "support/paths.h"
#include "support/text.h"

namespace vurn::commands {
namespace {

constexpr std::string_view options_key = "options";

// Reads the members of the `options` object; every error is a reason for
// the invalid-argument text.
class Options {
 public:
  // Keeps a reference, so the JSON object must outlive the reader; the values handed out are
  // copies.
  explicit Options(const nlohmann::json& object) : object_(object) {}

  const nlohmann::json* member(std::string_view key) const {
    auto it = object_.find(key);
    // An explicit null counts as absent: {"title": null} reads like {}.
    return it == object_.end() || it->is_null() ? nullptr : &*it;
  }

  // Two layers: the Result fails on a wrong type, while an empty optional inside a success means
  // the member is absent. flag() works the same way.
  Result<std::optional<std::string>> text(std::string_view key) const {
    const auto* v = member(key);
    if (!v) return std::optional<std::string>();
    if (!v->is_string()) return fail(bridge::invalid_type(*v, "a string"));
    return std::optional<std::string>(v->get<std::string>());
  }

  Result<std::optional<bool>> flag(std::string_view key) const {
    const auto* v = member(key);
    if (!v) return std::optional<bool>();
    if (!v->is_boolean()) return fail(bridge::invalid_type(*v, "a boolean"));
    return std::optional<bool>(v->get<bool>());
  }

  Result<std::vector<shell::FileFilter>> filters() const {
    std::vector<shell::FileFilter> out;
    const auto* v = member("filters");
    // Absent filters give the same empty list as [].
    if (!v) return out;
    if (!v->is_array()) return fail(bridge::invalid_type(*v, "a sequence"));
    for (const auto& item : *v) {
      auto filter = file_filter(item);
      if (!filter) return fail(filter.error());
      out.push_back(std::move(*filter));
    }
    return out;
  }

 private:
  // Both fields are required, and null is not taken as absent here: "name": null fails as an
  // invalid type, not as a missing field. An empty extension list is accepted.
  static Result<shell::FileFilter> file_filter(const nlohmann::json& item) {
    if (!item.is_object()) return fail(bridge::invalid_type(item, "struct DialogFilter"));
    auto name = item.find("name");
    if (name == item.end()) return fail("missing field `name`");
    if (!name->is_string()) return fail(bridge::invalid_type(*name, "a string"));
    auto extensions = item.find("extensions");
    if (extensions == item.end()) return fail("missing field `extensions`");
    if (!extensions->is_array()) return fail(bridge::invalid_type(*extensions, "a sequence"));
    shell::FileFilter filter{name->get<std::string>(), {}};
    for (const auto& extension : *extensions) {
      if (!extension.is_string()) return fail(bridge::invalid_type(extension, "a string"));
      filter.extensions.push_back(extension.get<std::string>());
    }
    return filter;
  }

  const nlohmann::json& object_;
};

// What the open and save dialogs share: title, filters, start place and
// folder creation.
Result<shell::FileDialogRequest> common_request(const Options& options) {
  shell::FileDialogRequest request;
  auto title = options.text("title");
  if (!title) return fail(title.error());
  auto filters = options.filters();
  if (!filters) return fail(filters.error());
  auto default_path = options.text("defaultPath");
  if (!default_path) return fail(default_path.error());
  auto can_create = options.flag("canCreateDirectories");
  if (!can_create) return fail(can_create.error());
  request.title = std::move(*title);
  request.filters = std::move(*filters);
  if (*default_path) request.default_path = path_from_utf8(**default_path);
  // Stays optional, so that a page that said nothing can be told from one that said false.
  request.can_create_directories = *can_create;
  return request;
}

// Errors from here already have their final wording, so callers pass them on unwrapped, unlike the
// bare reasons that go through options_error. `what` is the expected type named in the message.
Result<const nlohmann::json*> options_object(const bridge::Call& call, std::string_view what) {
  auto v = bridge::find_argument(call, options_key);
  if (!v) return fail(v.error());
  if (!(*v)->is_object())
    return fail(bridge::invalid_args(options_key, call.command, bridge::invalid_type(**v, what)));
  return *v;
}

std::string options_error(const bridge::Call& call, const std::string& reason) {
  return bridge::invalid_args(options_key, call.command, reason);
}

// The two flags are independent: directory and multiple both true give open_folders, both false
// open_file.
shell::FileDialogKind open_kind(bool directory, bool multiple) {
  if (directory)
    return multiple ? shell::FileDialogKind::open_folders : shell::FileDialogKind::open_folder;
  return multiple ? shell::FileDialogKind::open_files : shell::FileDialogKind::open_file;
}

}  // namespace

Result<OpenDialog> open_dialog_request(const bridge::Call& call) {
  auto object = options_object(call, "struct OpenDialogOptions");
  if (!object) return fail(object.error());
  Options options(**object);
  auto request = common_request(options);
  if (!request) return fail(options_error(call, request.error()));
  auto multiple = options.flag("multiple");
  if (!multiple) return fail(options_error(call, multiple.error()));
  auto directory = options.flag("directory");
  if (!directory) return fail(options_error(call, directory.error()));
  // Read for its type only: nothing is kept of what the page was handed.
  if (auto recursive = options.flag("recursive"); !recursive)
    return fail(options_error(call, recursive.error()));
  // Hints for dialogs of other platforms: read for their type only.
  for (std::string_view hint : {"pickerMode", "fileAccessMode"})
    if (auto text = options.text(hint); !text) return fail(options_error(call, text.error()));

  // `multiple` is kept beside the request because the completion needs it later to choose between
  // a list and a single path.
  OpenDialog open{std::move(*request), multiple->value_or(false)};
  open.request.kind = open_kind(directory->value_or(false), open.multiple);
  return open;
}

Result<shell::FileDialogRequest> save_dialog_request(const bridge::Call& call) {
  auto object = options_object(call, "struct SaveDialogOptions");
  if (!object) return fail(object.error());
  // The temporary reader lasts until common_request returns, which is enough because the request
  // holds no reference to it.
  auto request = common_request(Options(**object));
  if (!request) return fail(options_error(call, request.error()));
  request->kind = shell::FileDialogKind::save;
  // Filters of png, jpg and then txt in a second filter give "png". If the first filter lists no
  // extensions, the later ones are not tried and no default is set here.
  if (!request->filters.empty() && !request->filters.front().extensions.empty())
    request->default_extension = request->filters.front().extensions.front();
  return request;
}

}  // namespace vurn::commands
