#pragma once

#include <string>

// An address the app may hand to the browser: http or https with a host, and no blank or
// control character anywhere.
bool IsWebAddress(const std::string& url);
