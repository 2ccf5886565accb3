// Writing a file whole or not at all.  A regular file (or a new one) is
// written to a temporary file in the target's folder, synced, and then put
// in the target's place in one step, so that a failure leaves whatever was
// there before and no partial file.  The temporary file has no name while
// it is written (O_TMPFILE, where the file system has it), so that a
// process killed meanwhile leaves nothing behind; where it needs one, the
// name is short (".orvex-" and six characters), whatever the target's.
// A symbolic link is followed, and its final target replaced in that
// target's own folder.  A device or a FIFO is written directly, as it is:
// it is never replaced by a file.  A folder is refused (EISDIR).
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace orvex {

// What a write to a FIFO does while nothing reads from it: fail at once
// (ENXIO: a window program must not hang) or wait for a reader, as a
// command-line tool does.
enum class FifoReader { Required, WaitedFor };

// Writes bytes to path; a new file gets mode (less the umask), and so does
// the file that replaces a regular one.  Returns 0, or the errno of the
// step that failed (ENOSPC for a write that stopped short, EISDIR for a
// folder or a name ending in '/').
int ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode,
                FifoReader fifo = FifoReader::Required);

// Writes all bytes to an open descriptor; 0 or the errno.
int WriteAll(int fd, std::string_view bytes);

}  // namespace orvex
