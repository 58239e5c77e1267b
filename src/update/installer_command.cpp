/*
 * Builds installer command lines as plain text. Startup arguments are escaped for the program that
 * will read them, while installer_args are passed on exactly as given. join_parameters adds spaces
 * but no quotes, so whatever needs quoting must have been quoted before it gets there.
 */
#include "update/installer_command.h"

#include "support/text.h"

namespace vurn::update {
namespace {

std::vector<std::string> nsis_mode_arguments(InstallMode mode) {
  // Without a default label, compilers can warn when a new mode is not handled here; such a mode
  // would get the passive switches.
  switch (mode) {
    case InstallMode::basic_ui:
      return {};
    case InstallMode::quiet:
      return {"/S", "/R"};
    case InstallMode::passive:
      break;
  }
  return {"/P", "/R"};
}

std::string msi_mode_argument(InstallMode mode) {
  switch (mode) {
    case InstallMode::basic_ui:
      return "/qb+";
    case InstallMode::quiet:
      return "/quiet";
    case InstallMode::passive:
      break;
  }
  return "/passive";
}

}  // namespace

std::string escape_nsis_argument(std::string_view argument) {
  // A slash is quoted too, so that the installer does not take it for one of
  // its own switches.
  const bool quote = argument.empty() || argument.find_first_of(" \t/") != std::string_view::npos;
  std::string out;
  if (quote) out += '"';
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
    } else {
      // The backslashes just before this quote have already been copied once, so adding as many
      // again doubles them, and the extra one escapes the quote. One backslash and a quote thus
      // become three backslashes and a quote. Backslashes before other characters stay single.
      if (c == '"') out.append(backslashes + 1, '\\');
      backslashes = 0;
    }
    out += c;
  }
  if (quote) {
    // A trailing backslash would otherwise escape the closing quote, so the run at the end is
    // doubled too.
    out.append(backslashes, '\\');
    out += '"';
  }
  return out;
}

// The result is placed inside the quoted LAUNCHAPPARGS value, where a literal quote is written as
// two. So "a b" is wrapped in doubled quotes, and an empty argument becomes four quotes, an empty
// pair.
std::string escape_msi_argument(std::string_view argument) {
  if (argument.empty()) return "\"\"\"\"";
  if (argument.find_first_of(" \"") == std::string_view::npos) return std::string(argument);
  std::string text(argument);
  // This must come before the wrapping, or the quotes added below would be multiplied as well.
  replace_all(text, "\"", "\"\"\"\"");
  // For an option only the part after the first equals sign is wrapped: --name=x y becomes
  // --name=""x y"". An argument without a leading dash is wrapped whole, even if it holds an
  // equals sign.
  if (auto equals = text.find('='); text.starts_with('-') && equals != std::string::npos)
    return text.substr(0, equals + 1) + "\"\"" + text.substr(equals + 1) + "\"\"";
  return "\"\"" + text + "\"\"";
}

std::vector<std::string> nsis_arguments(InstallMode mode,
                                        const std::vector<std::string>& startup_arguments,
                                        const std::vector<std::string>& installer_args) {
  std::vector<std::string> out = nsis_mode_arguments(mode);
  out.insert(out.end(), {"/UPDATE", "/ARGS"});
  for (const auto& a : startup_arguments) out.push_back(escape_nsis_argument(a));
  out.insert(out.end(), installer_args.begin(), installer_args.end());
  return out;
}

std::vector<std::string> msi_arguments(std::string_view installer_path, InstallMode mode,
                                       const std::vector<std::string>& startup_arguments,
                                       const std::vector<std::string>& installer_args) {
  std::vector<std::string> out = {"/i", "\"" + std::string(installer_path) + "\"",
                                  msi_mode_argument(mode), "/promptrestart"};
  out.insert(out.end(), installer_args.begin(), installer_args.end());
  out.push_back("AUTOLAUNCHAPP=True");
  std::vector<std::string> escaped;
  for (const auto& a : startup_arguments) escaped.push_back(escape_msi_argument(a));
  // All startup arguments share this one property value: "a b" and "c" give LAUNCHAPPARGS="""a b""
  // c".
  out.push_back("LAUNCHAPPARGS=\"" + join_parameters(escaped) + "\"");
  return out;
}

std::string join_parameters(const std::vector<std::string>& arguments) {
  std::string out;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) out += ' ';
    out += arguments[i];
  }
  return out;
}

}  // namespace vurn::update
