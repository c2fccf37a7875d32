// A mapped file that is shortened while mapped reads as zero bytes past its new end.
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace lyr::platform {
namespace {

TEST(MappedFile, ShortenedWhileMappedReadsZeroBytesPastTheEnd) {
  lyr::testing::TempDir dir;
  const long page = ::sysconf(_SC_PAGESIZE);
  std::string bytes(static_cast<size_t>(page) * 3, 'a');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  const std::string path = dir.write("f", bytes);
  const int fd = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  MappedFile mapped;
  ASSERT_TRUE(mapped.map(fd, bytes.size()));
  EXPECT_FALSE(mapped.shortened());
  const size_t kept = static_cast<size_t>(page) + 10;
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kept)), 0);
  // Every byte still reads: the kept ones as they were, those past the end (the rest of the
  // last page, as the system fills it, and the pages after) as zero bytes.
  std::string read(mapped.data(), mapped.size());
  EXPECT_EQ(read.substr(0, kept), bytes.substr(0, kept));
  EXPECT_EQ(read.substr(kept), std::string(bytes.size() - kept, '\0'));
  EXPECT_TRUE(mapped.shortened());
  mapped.unmap();
  ::close(fd);
}

TEST(MappedFile, RefusesNothingAndTooMany) {
  lyr::testing::TempDir dir;
  const std::string path = dir.write("f", "some bytes\n");
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  MappedFile empty;
  EXPECT_FALSE(empty.map(fd, 0));
  std::vector<std::unique_ptr<MappedFile>> all;
  for (int i = 0; i < MappedFile::kMostMapped; ++i) {
    all.push_back(std::make_unique<MappedFile>());
    ASSERT_TRUE(all.back()->map(fd, 11)) << i;
  }
  MappedFile more;
  EXPECT_FALSE(more.map(fd, 11));
  EXPECT_EQ(errno, EBUSY);
  all.pop_back();  // a place is free again
  EXPECT_TRUE(more.map(fd, 11));
  EXPECT_EQ(std::string(more.data(), more.size()), "some bytes\n");
  ::close(fd);
}

}  // namespace
}  // namespace lyr::platform
