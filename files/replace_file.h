// Writing a file whole or not at all: the bytes go to a temporary file
// beside the target, which is synced and then renamed onto it, so that a
// failure leaves whatever was there before and no partial file.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace orvex {

// Writes bytes to path, the new file getting mode (less the umask).
// Returns 0, or the errno of the step that failed (ENOSPC for a write
// that stopped short).
int ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode);

}  // namespace orvex
