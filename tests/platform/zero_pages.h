// A long text of zero bytes that costs no memory: pages of an anonymous
// mapping that are never written all read from the kernel's one page of
// zeros, so a test can hand a checker a line of more than 2^31 characters
// on any machine. Only the pages a test writes into are backed.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <string_view>

class ZeroPages {
 public:
  explicit ZeroPages(size_t size) : size_(size) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p != MAP_FAILED) data_ = static_cast<char*>(p);
  }
  ~ZeroPages() {
    if (data_) ::munmap(data_, size_);
  }
  ZeroPages(const ZeroPages&) = delete;
  ZeroPages& operator=(const ZeroPages&) = delete;

  bool mapped() const { return data_ != nullptr; }
  char* data() { return data_; }
  std::string_view text() const { return {data_, size_}; }

 private:
  char* data_ = nullptr;
  size_t size_;
};
