// A FIFO in a test folder, with a writer that opens it and closes it at once. Reading it as a plain file would
// then see an empty text rather than block for ever, so a test on a reader that does not refuse FIFOs fails
// instead of hanging. The writer is always released and joined, whatever the reader did.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

namespace k9::test {

class Fifo {
 public:
  explicit Fifo(std::filesystem::path path) : path_(std::move(path)) {
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    if (made_)
      writer_ = std::thread([p = path_] {
        int fd = ::open(p.c_str(), O_WRONLY | O_CLOEXEC);  // waits for a reader
        if (fd >= 0) ::close(fd);
      });
  }
  ~Fifo() {
    if (!made_) return;
    // A reader of our own lets the writer's open return if nobody else opened the FIFO.
    int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer_.join();
    if (fd >= 0) ::close(fd);
  }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;
  bool made() const { return made_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool made_ = false;
  std::thread writer_;
};

}  // namespace k9::test
