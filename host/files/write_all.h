// write(2) until every byte is out, or the error number that stopped it: a
// short write (a file-size limit, a full disk) is carried on, so the reason
// comes from the call that failed, never from an earlier one.
#pragma once

#include <cerrno>
#include <cstddef>

#include <unistd.h>

namespace vortaki {

inline int writeAll(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    // At most 1 GiB a call: Windows' write() counts in an unsigned int.
    const auto chunk = static_cast<unsigned>(size < (std::size_t{1} << 30) ? size : std::size_t{1} << 30);
    const auto n = ::write(fd, bytes, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace vortaki
