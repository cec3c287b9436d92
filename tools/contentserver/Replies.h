#pragma once

#include <string>
#include <utility>
#include <vector>

namespace contentserver {

// The app splits replies without any escaping, so the characters that delimit them never appear
// in a value: they are replaced by their full-width forms, and line breaks by blanks.
// Values the app's readers split at ":" (list rows, and all of a page's values but the two
// below): no , : { } " | in a value.
std::string ListValue(const std::string& value);
// Values read whole after the first ":" (addresses, comment messages) and download paths:
// no , { } " | in a value (a ":" is kept).
std::string PageValue(const std::string& value);

using Fields = std::vector<std::pair<std::string, std::string>>;
// {"key":"value",...} with the values as given (already cleaned).
std::string Record(const Fields& fields);

// The length of a UTF-8 text in UTF-16 code units (the app counts comment lengths so).
std::size_t Utf16Length(const std::string& utf8);
// A text that is valid UTF-8 and holds no control character.
bool PlainText(const std::string& utf8);

}  // namespace contentserver
