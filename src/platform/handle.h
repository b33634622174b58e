#pragma once

#include <utility>

// Owning handles: a descriptor or an open folder is closed exactly once, when
// its owner goes, on every path out of the code that opened it.
namespace zorv::platform {

// Closes a file descriptor; EINTR is not retried (the descriptor is gone
// either way). Returns whether the close reported no error.
bool CloseDescriptor(int fd);

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  explicit operator bool() const { return Valid(); }
  // Gives the descriptor up without closing it.
  int Release() { return std::exchange(fd_, -1); }
  // Closes the descriptor held (if any) and takes fd.
  void Reset(int fd = -1) {
    if (fd_ >= 0) CloseDescriptor(fd_);
    fd_ = fd;
  }
  // Closes now and tells whether the close reported no error (a write whose
  // error only shows at close).
  bool Close() {
    const int fd = Release();
    return fd < 0 || CloseDescriptor(fd);
  }

 private:
  int fd_ = -1;
};

}  // namespace zorv::platform
