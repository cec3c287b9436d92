#pragma once

#include <string>
#include <vector>

// The number and piece rules of the ".evo" settings texts.
namespace Overture {

// A whole decimal integer, blanks around it allowed; anything else throws OveError.
int ParseSettingInt(const std::string& text);

// Splits at every occurrence of any separator, dropping empty pieces.
std::vector<std::string> SplitDrop(const std::string& s, const std::vector<std::string>& seps);

}  // namespace Overture
