// UTF-8 and Windows' UTF-16 text, both ways. Text that is not valid becomes
// U+FFFD, as Windows itself does, rather than failing.
#pragma once

#include <string>

namespace vortaki::platform {

std::wstring wideOf(const std::string& utf8);
std::string utf8OfWide(const std::wstring& wide);

// The system's message for an error code of GetLastError(), in UTF-8, without the line end.
std::string systemMessage(unsigned long code);

}  // namespace vortaki::platform
