// Files replaced only whole: a write that fails anywhere leaves the old file
// as it was, no temporary behind, and a message naming the file and the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/files/safe_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_folder.h"

namespace vortaki {
namespace {

namespace fs = std::filesystem;

class SafeFileTest : public vortaki::testing::ScratchFolder {
 protected:
  SafeFileTest() : ScratchFolder("vortaki_files_") {}

  // Every name in the directory: a temporary left behind shows here.
  std::string listing() const {
    std::string names;
    // The iterator does not descend into subfolders and gives no fixed order, so the tests compare
    // against a single top-level name with its trailing blank.
    for (const auto& entry : fs::directory_iterator(dir_)) names += entry.path().filename().string() + " ";
    return names;
  }
};

TEST_F(SafeFileTest, ReplacesTheOldFileWhole) {
  const std::string file = path("out.txt");
  // The unnamed stream closes at the end of this statement, so the old contents are in the file
  // before the replacement starts. Being longer, they would leave a tail behind "new" if it were
  // written over them in place.
  std::ofstream(file) << "old contents, longer than the new";
  std::string error;
  ASSERT_TRUE(writeFileSafely(file, "new", error)) << error;
  EXPECT_EQ(read(file), "new");
  EXPECT_EQ(listing(), "out.txt ");

  SafeFile patched(file);  // a header patched after the body
  EXPECT_TRUE(patched.write("....body"));
  // Going back to the start lets the four bytes of "head" replace the four dots, while "body"
  // stays.
  EXPECT_TRUE(patched.seek(0));
  EXPECT_TRUE(patched.write("head"));
  ASSERT_TRUE(patched.commit()) << patched.error();
  EXPECT_EQ(read(file), "headbody");
}

TEST_F(SafeFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  fs::create_directories(path("dir"));
  std::ofstream(path("dir/inner")) << "kept";
  const struct {
    const char* name;
    std::string target;
    std::string reason;
  } cases[] = {
      {"a directory in the way", path("dir"), "Is a directory"},
      {"no such directory", path("none/out.txt"), "No such file or directory"},
      {"a directory name", path("dir/"), "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(writeFileSafely(c.target, "new", error));
    // The path and the reason are looked for separately, since other words may stand between them,
    // as "cannot write" does in the size limit test.
    EXPECT_NE(error.find(c.target + ": "), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // This also shows that the missing folder "none" was not created.
    EXPECT_EQ(listing(), "dir ");
    EXPECT_EQ(read(path("dir/inner")), "kept");
  }
}

TEST_F(SafeFileTest, AWriteCutShortByAFileSizeLimitKeepsTheOldFile) {
  const std::string file = path("out.bin");
  const std::string old(1000, 'o');
  std::ofstream(file) << old;
  // The old 1000 bytes fit under the limit of 4096, but the new 100,000 do not, so the write fails
  // partway. The lambda returns the message, or "written" if the write went through, which the
  // comparison below would reject.
  const std::string error = testing::runWithFileSizeLimit(4096, [&] {
    std::string message;
    return writeFileSafely(file, std::string(100'000, 'n'), message) ? "written" : message;
  });
  EXPECT_EQ(error, file + ": cannot write: File too large");
  EXPECT_EQ(read(file), old);
  EXPECT_EQ(listing(), "out.bin ");
}

TEST_F(SafeFileTest, AFailureTheWriterReportsIsNotCommitted) {
  const std::string file = path("out.png");
  std::ofstream(file) << "old";
  SafeFile encoded(file);
  EXPECT_TRUE(encoded.write("half a picture"));
  encoded.fail("PNG encoding failed");
  // A reported failure is final: later writes and the commit are refused, and the error still
  // gives the first reason.
  EXPECT_FALSE(encoded.write("more"));
  EXPECT_FALSE(encoded.commit());
  EXPECT_EQ(encoded.error(), file + ": PNG encoding failed");
  EXPECT_EQ(read(file), "old");
  // The SafeFile is still alive here, so the folder must be free of its temporary before the
  // destructor runs.
  EXPECT_EQ(listing(), "out.png ");
}

}  // namespace
}  // namespace vortaki
