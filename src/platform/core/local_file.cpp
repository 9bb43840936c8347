/*
 * Reads a whole regular file into a string and replaces a file's contents by way of a temporary
 * one. Both report failure through the return value and put a reason in the optional `why`;
 * neither throws on an ordinary I/O error.
 */
#include "platform/core/local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace k9 {
namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a directory";
  if (S_ISFIFO(mode)) return "it is a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
  if (S_ISSOCK(mode)) return "it is a socket";
  return "it is not a regular file";
}

}  // namespace

std::optional<std::string> ReadLocalFile(const std::filesystem::path& file, std::string* why) {
  auto fail = [&](std::string reason) -> std::optional<std::string> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. The type is checked on the open
  // descriptor, so a file swapped after a path check cannot slip through.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const char* reason = S_ISREG(st.st_mode) ? std::strerror(errno) : KindOf(st.st_mode);
    ::close(fd);
    return fail(reason);
  }
  std::string text;
  // The size only saves reallocations; the loop below reads until end of file, whatever length was
  // reported.
  text.reserve(static_cast<size_t>(st.st_size));
  char buffer[64 * 1024];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A signal can interrupt a read before any data arrives, which is no failure, so the read is
      // repeated.
      if (errno == EINTR) continue;
      std::string reason = std::strerror(errno);
      ::close(fd);
      return fail(reason);
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

bool WriteLocalFile(const std::filesystem::path& file, std::initializer_list<std::string_view> parts,
                    std::string* why) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path temp = file;
  // For example, process 4242 writing nav.bin uses nav.bin.4242.tmp in the same folder, which
  // keeps the rename within one directory.
  temp += "." + std::to_string(::getpid()) + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (std::string_view part : parts) out.write(part.data(), static_cast<std::streamsize>(part.size()));
    // Closing flushes the buffered bytes, so the check must come after it to notice a failure such
    // as a full disk.
    out.close();
    if (!out) {
      std::filesystem::remove(temp, ec);
      if (why) *why = temp.string() + " cannot be written";
      return false;
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    // This call overwrites ec, so the rename's own error code is gone from here on.
    std::filesystem::remove(temp, ec);
    if (why) *why = file.string() + " cannot be replaced";
    return false;
  }
  return true;
}

}  // namespace k9
