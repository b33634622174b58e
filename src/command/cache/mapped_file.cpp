#include "command/cache/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace zorv::command::cache {
namespace {

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

struct Mapping {
  void* address = MAP_FAILED;
  size_t length = 0;
  ~Mapping() {
    if (address != MAP_FAILED) ::munmap(address, length);
  }
};

// Reads the file the ordinary way, for file systems that cannot map it.
std::error_code readFile(int fd, size_t size, PaddedText& out) {
  std::string text;
  text.reserve(size + PaddedText::kPadding);
  text.resize(size);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, text.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lastError();
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  text.resize(done);
  out = PaddedText(std::move(text));
  return {};
}

}  // namespace

std::error_code MapFile(const std::string& path, PaddedText& out) {
  FileStamp stamp;
  return MapFile(path, out, stamp, true);
}

std::error_code MapFile(const std::string& path, PaddedText& out, FileStamp& stamp, bool preload) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return lastError();
  struct stat st {};
  std::error_code ec;
  if (::fstat(fd, &st) != 0) {
    ec = lastError();
  } else if (S_ISDIR(st.st_mode)) {
    ec = std::make_error_code(std::errc::is_a_directory);
  } else if (!S_ISREG(st.st_mode) || st.st_size == 0) {
    ec = readFile(fd, static_cast<size_t>(st.st_size), out);
  } else {
    // An anonymous area one page longer than the file, with the file mapped
    // over its start: the bytes behind the end read as zeros.
    const size_t size = static_cast<size_t>(st.st_size);
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    auto mapping = std::make_shared<Mapping>();
    mapping->length = (size + page - 1) / page * page + page;
    mapping->address =
        ::mmap(nullptr, mapping->length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    void* file = MAP_FAILED;
    if (mapping->address != MAP_FAILED) {
      const int populate = preload ? MAP_POPULATE : 0;
      file = ::mmap(mapping->address, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | populate, fd, 0);
    }
    if (file == MAP_FAILED) {
      ec = readFile(fd, size, out);
    } else {
      const char* bytes = static_cast<const char*>(mapping->address);
      const size_t readable = mapping->length;
      out = PaddedText(std::string_view(bytes, size), readable, std::move(mapping));
    }
  }
  if (!ec) {
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modifiedNs =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  }
  ::close(fd);
  return ec;
}

}  // namespace zorv::command::cache
