/*
 * Decodes the arguments of the message command into a message box request and turns the pressed
 * button back into the text the page receives. Buttons come either as a string naming a system set
 * or as an object with one key that names a custom set and holds its labels. Both forms end as a
 * button set plus a label list, empty for system sets. answer_label later uses that list to choose
 * between the page's own words and the standard ones.
 */
#include "commands/message_dialog_options.h"

#include <algorithm>
#include <array>

#include "bridge/arguments.h"
#include "support/text.h"

namespace vurn::commands {
namespace {

using shell::ButtonSet;
using shell::MessageAnswer;

// Shared by both lookups, so an unknown name lists the string and the object variants alike. Keep
// it in step with the two tables below.
constexpr std::string_view buttons_expected =
    "one of `Ok`, `OkCancel`, `YesNo`, `YesNoCancel`, `OkCustom`, `OkCancelCustom`, "
    "`YesNoCancelCustom`";

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // Folds ASCII letters only and does not depend on the locale: 'W' (87) becomes 'w' (119),
    // other bytes stay as they are.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

// The match is exact, unlike that of the kind: "ok" is an unknown variant. A custom name given as
// a plain string fails here too, as it comes without labels.
Result<ButtonSet> system_button_set(std::string_view name) {
  struct Named {
    std::string_view name;
    ButtonSet set;
  };
  static constexpr std::array<Named, 4> sets{{{"Ok", ButtonSet::ok},
                                              {"OkCancel", ButtonSet::ok_cancel},
                                              {"YesNo", ButtonSet::yes_no},
                                              {"YesNoCancel", ButtonSet::yes_no_cancel}}};
  for (const auto& s : sets)
    if (s.name == name) return s.set;
  return fail(fill("unknown variant `{}`, expected {}", {name, buttons_expected}));
}

// The labels of a custom set: one string, or a list of exactly `count`.
Result<std::vector<std::string>> custom_labels(const nlohmann::json& value, std::size_t count) {
  // A single label is a bare string, so ["Fine"] is refused for OkCustom.
  if (count == 1) {
    if (!value.is_string()) return fail(bridge::invalid_type(value, "a string"));
    return std::vector<std::string>{value.get<std::string>()};
  }
  std::string expected = fill("a tuple of size {}", {std::to_string(count)});
  if (!value.is_array()) return fail(bridge::invalid_type(value, expected));
  // OkCancelCustom with ["Save"] fails with "invalid length 1, expected a tuple of size 2".
  if (value.size() != count)
    return fail(fill("invalid length {}, expected {}", {std::to_string(value.size()), expected}));
  std::vector<std::string> labels;
  for (const auto& label : value) {
    if (!label.is_string()) return fail(bridge::invalid_type(label, "a string"));
    labels.push_back(label.get<std::string>());
  }
  return labels;
}

Result<shell::MessageButtons> custom_buttons(const nlohmann::json& object) {
  struct Custom {
    std::string_view name;
    ButtonSet set;
    std::size_t count;
  };
  // The count is the number of labels the page must supply, one for each button of the set.
  static constexpr std::array<Custom, 3> customs{
      {{"OkCustom", ButtonSet::ok, 1},
       {"OkCancelCustom", ButtonSet::ok_cancel, 2},
       {"YesNoCancelCustom", ButtonSet::yes_no_cancel, 3}}};
  // Besides refusing two variants at once, this keeps out the empty object, for which begin()
  // below could not be dereferenced.
  if (object.size() != 1) return fail(bridge::invalid_value(object, "map with a single key"));
  // Through the object's own iterator: a key taken from a temporary items()
  // proxy would dangle.
  auto only = object.begin();
  const std::string& name = only.key();
  const nlohmann::json& value = only.value();
  for (const auto& c : customs) {
    if (c.name != name) continue;
    auto labels = custom_labels(value, c.count);
    if (!labels) return fail(labels.error());
    return shell::MessageButtons{c.set, std::move(*labels)};
  }
  return fail(fill("unknown variant `{}`, expected {}", {name, buttons_expected}));
}

std::string_view system_label(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::yes:
      return "Yes";
    case MessageAnswer::no:
      return "No";
    case MessageAnswer::cancel:
      return "Cancel";
    case MessageAnswer::ok:
      // Leaves the switch for the return below, which also gives any value outside the cases a
      // label.
      break;
  }
  return "Ok";
}

}  // namespace

// Cannot fail: an absent, empty or unknown kind shows as info, while "WARNING" still matches.
shell::MessageKind message_kind(std::string_view kind) {
  if (equals_ignoring_case(kind, "error")) return shell::MessageKind::error;
  if (equals_ignoring_case(kind, "warning")) return shell::MessageKind::warning;
  return shell::MessageKind::info;
}

// The errors are bare reasons, without the argument's key or the command; message_request adds
// those.
Result<shell::MessageButtons> message_buttons(const nlohmann::json& value) {
  if (value.is_string()) {
    auto set = system_button_set(value.get_ref<const std::string&>());
    if (!set) return fail(set.error());
    return shell::MessageButtons{*set, {}};
  }
  if (value.is_object()) return custom_buttons(value);
  return fail(bridge::invalid_type(value, "string or map"));
}

// Only the message is required. The first argument that fails ends the decoding, and the request
// is filled once all four have been fetched.
Result<shell::MessageRequest> message_request(const bridge::Call& call) {
  auto message = bridge::read_string(call, "message");
  if (!message) return fail(message.error());
  auto title = bridge::read_optional_string(call, "title");
  if (!title) return fail(title.error());
  auto kind = bridge::read_optional_string(call, "kind");
  if (!kind) return fail(kind.error());
  auto buttons_value = bridge::find_optional_argument(call, "buttons");
  if (!buttons_value) return fail(buttons_value.error());

  shell::MessageRequest request;
  request.message = std::move(*message);
  request.title = title->value_or("");
  request.kind = message_kind(kind->value_or(""));
  // Without the argument the request keeps the buttons it was constructed with.
  if (*buttons_value) {
    auto buttons = message_buttons(**buttons_value);
    if (!buttons) return fail(bridge::invalid_args("buttons", call.command, buttons.error()));
    request.buttons = std::move(*buttons);
  }
  return request;
}

std::string answer_label(const shell::MessageButtons& buttons, MessageAnswer answer) {
  // Custom labels name the set's buttons in order.
  auto answers = shell::button_answers(buttons.set);
  auto at = std::ranges::find(answers, answer);
  auto index = static_cast<std::size_t>(at - answers.begin());
  // With labels "Save" and "Discard" and the pressed answer second in the set, the index is 1 and
  // the page gets "Discard". A system set has no labels, so any index is out of range and the
  // standard word is used, as it is for an answer that is not in the set.
  if (at != answers.end() && index < buttons.custom_labels.size())
    return buttons.custom_labels[index];
  return std::string(system_label(answer));
}

}  // namespace vurn::commands
