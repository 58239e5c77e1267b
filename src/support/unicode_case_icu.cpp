/*
 * Upper-cases UTF-8 through ICU, and hands the input back unchanged when ICU reports a failure.
 */
#include "support/unicode_case.h"

#include <unicode/ucasemap.h>

#include <memory>

namespace vurn {

std::string to_upper(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  // The root locale: the mapping never depends on the user's language.
  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(
      ucasemap_open("", U_FOLD_CASE_DEFAULT, &status), &ucasemap_close);
  if (U_FAILURE(status)) return std::string(utf8);
  std::string out(utf8.size(), '\0');
  for (;;) {
    status = U_ZERO_ERROR;
    int32_t n = ucasemap_utf8ToUpper(map.get(), out.data(), static_cast<int32_t>(out.size()),
                                     utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    // The result can be longer than the input: "ŉ" takes two bytes, its upper case "ʼN" three. ICU
    // then reports the needed length in `n`, and the next pass has room for it.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(n));
      continue;
    }
    if (U_FAILURE(status)) return std::string(utf8);
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
}

}  // namespace vurn
