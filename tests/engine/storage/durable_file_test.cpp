// Replacing and creating files in the data folder: a failed write must leave
// what was there, and no temporary file behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/durable_file.h"
#include "storage_test_support.h"

namespace {

namespace DurableFile = engine::DurableFile;
using storage_test::TempFolder;

// Binary mode keeps line endings as they are, so comparisons see the exact bytes.
std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The stream is a temporary and closes at the end of the statement, so the text is in the file
// when the next call reads it.
void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(DurableFileTest, ReplaceSwapsTheWholeFileAndLeavesNoTemporary) {
  TempFolder dir;
  const auto path = dir.path() / "queue.jsonl";
  ASSERT_TRUE(DurableFile::Replace(path, "first\n")) << "a missing file is created";
  Write(path, "old line 1\nold line 2\n");
  ASSERT_TRUE(DurableFile::Replace(path, "new\n"));
  EXPECT_EQ(Read(path), "new\n");
  // The temporary sits beside the target with `.tmp` added to the full file name.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "queue.jsonl.tmp"));
  ASSERT_TRUE(DurableFile::Replace(path, ""));
  EXPECT_EQ(Read(path), "") << "an empty queue is an empty file";
}

TEST(DurableFileTest, AFailedReplaceKeepsTheOldFile) {
  TempFolder dir;
  // The target is a folder: the rename over it fails after the temporary was written.
  const auto target = dir.path() / "ledger.jsonl";
  // A file cannot be renamed over a folder, so this reaches the failure that comes after the data
  // has been written.
  std::filesystem::create_directory(target);
  Write(target / "inside", "kept");
  EXPECT_FALSE(DurableFile::Replace(target, "records\n"));
  EXPECT_EQ(Read(target / "inside"), "kept");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "ledger.jsonl.tmp"));
  // A folder that does not exist: nothing to write into.
  EXPECT_FALSE(DurableFile::Replace(dir.path() / "missing" / "x.jsonl", "x"));
}

// Returns just the nine permission bits. A file that cannot be examined gives 0, which matches
// none of the expected modes.
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

TEST(DurableFileTest, ReplaceGivesTheNewFileTheModeAskedFor) {
  TempFolder dir;
  // The umask belongs to the whole process, so it is fixed for the test and put back at the end.
  // With 022, a requested 0644 stays 0644.
  const mode_t umask = ::umask(022);
  const auto path = dir.path() / "report.json";
  ASSERT_TRUE(DurableFile::Replace(path, "private"));
  EXPECT_EQ(ModeOf(path), 0600u) << "owner-only unless asked";
  ASSERT_TRUE(DurableFile::Replace(path, "shared", 0644));
  EXPECT_EQ(ModeOf(path), 0644u) << "the mode of the new file, not the one it replaced";
  ASSERT_TRUE(DurableFile::Replace(path, "private again"));
  EXPECT_EQ(ModeOf(path), 0600u);
  // A temporary a crash left behind does not pass on its own mode.
  Write(dir.path() / "report.json.tmp", "stale");
  ::chmod((dir.path() / "report.json.tmp").c_str(), 0666);
  // The stale temporary had mode 0666. Reusing it without setting the mode would give the report
  // 0666 instead of 0644.
  ASSERT_TRUE(DurableFile::Replace(path, "shared", 0644));
  EXPECT_EQ(ModeOf(path), 0644u);
  EXPECT_EQ(Read(path), "shared");
  ::umask(027);
  ASSERT_TRUE(DurableFile::Replace(path, "group only", 0644));
  // 0644 with umask 027 loses the read bit for others: 0644 & ~027 = 0640.
  EXPECT_EQ(ModeOf(path), 0640u) << "the umask still applies";
  ::umask(umask);
}

TEST(DurableFileTest, AFailedReplaceSaysWhy) {
  TempFolder dir;
  // Cleared first, so the value checked below comes from this call and not from an earlier
  // failure.
  errno = 0;
  EXPECT_FALSE(DurableFile::Replace(dir.path() / "missing" / "x.json", "x", 0644));
  EXPECT_EQ(errno, ENOENT);
  std::filesystem::create_directory(dir.path() / "folder");
  Write(dir.path() / "folder" / "inside", "kept");
  errno = 0;
  EXPECT_FALSE(DurableFile::Replace(dir.path() / "folder", "x"));
  // The exact code is left open. It must be nonzero even though the temporary is cleaned up after
  // the failed rename.
  EXPECT_NE(errno, 0) << "a rename over a folder fails with its own cause";
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "folder.tmp"));
}

TEST(DurableFileTest, WriteNewRefusesAnExistingFile) {
  TempFolder dir;
  const auto path = dir.path() / "damaged-1.jsonl";
  ASSERT_TRUE(DurableFile::WriteNew(path, "copy"));
  EXPECT_EQ(Read(path), "copy");
  // Unlike Replace, WriteNew fails when the name is taken, so an earlier copy cannot be lost.
  EXPECT_FALSE(DurableFile::WriteNew(path, "other"));
  EXPECT_EQ(Read(path), "copy") << "the first copy is not touched";
}

TEST(DurableFileTest, AppendsGoAfterWhatIsThere) {
  TempFolder dir;
  const auto path = dir.path() / "log.jsonl";
  Write(path, "a\n");
  const int fd = DurableFile::OpenForAppend(path);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(DurableFile::WriteAll(fd, "b\n"));
  // A larger block must arrive complete, since a single write() may accept just part of its data.
  EXPECT_TRUE(DurableFile::WriteAll(fd, std::string(100000, 'c')));
  ::close(fd);
  EXPECT_EQ(Read(path), "a\nb\n" + std::string(100000, 'c'));
  // Opening for append does not create missing parent folders; a negative descriptor reports the
  // failure.
  EXPECT_LT(DurableFile::OpenForAppend(dir.path() / "missing" / "log"), 0);
}

TEST(DurableFileTest, ReadingGivesTheLinesAsWritten) {
  TempFolder dir;
  EXPECT_EQ(DurableFile::ReadAll(dir.path() / "none.jsonl"), std::string()) << "a missing file reads empty";
  // Covers a CRLF ending, an empty line, a line of two spaces and a last line without a newline.
  Write(dir.path() / "log.jsonl", "a\r\n\n  \nlast");
  const std::optional<std::string> content = DurableFile::ReadAll(dir.path() / "log.jsonl");
  // ReadAll returns an optional: a missing file is an empty string, so having no value is a
  // separate result that must be ruled out before the content is used.
  ASSERT_TRUE(content.has_value());
  std::vector<std::pair<std::size_t, std::string>> lines;
  // Line numbers start at 1 and count blank lines, so they match the position in the file.
  DurableFile::ForEachLine(*content, [&](std::string_view line, std::size_t n) { lines.emplace_back(n, line); });
  const std::vector<std::pair<std::size_t, std::string>> expected = {{1, "a"}, {2, ""}, {3, "  "}, {4, "last"}};
  EXPECT_EQ(lines, expected) << "CR dropped, blank lines kept and counted, a cut last line included";
}

}  // namespace
