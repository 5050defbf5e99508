// Where screenshots go: the pictures folder the desktop names in
// user-dirs.dirs, read as xdg-user-dir reads it, then $XDG_PICTURES_DIR,
// then ~/Pictures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "host/window/screenshot.h"
#include "host/window/user_dirs.h"

namespace vortaki {
namespace {

// Home is passed in as /home/p, so the table does not depend on the process's own HOME. A refused
// line does not cancel an earlier good one: "$HOME/a" followed by the relative "Bilder" still
// gives /home/p/a. "$HOMEWORK/x" gives nothing, because $HOME counts only as a whole name.
TEST(UserDirs, TakesTheLastLineThatSetsTheFolderInEitherAllowedForm) {
  const struct {
    const char* text;
    std::optional<std::string> folder;
  } cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/p/Bilder"},
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"/data/pics\"", "/data/pics"},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/p"},  // pictures in the home folder itself
      {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/p/b"},
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\" \\$1\"\n", "/home/p/My \"Pics\" $1"},
      {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"Bilder\"\n", "/home/p/a"},  // relative: not allowed
      {"# XDG_PICTURES_DIR=\"$HOME/x\"\n", std::nullopt},
      {"XDG_PICTURES_DIRS=\"$HOME/x\"\nXDG_PICTURES=\"/x\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOME/cut short\n", std::nullopt},
      {"XDG_PICTURES_DIR=$HOME/unquoted\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(userDirFromText(c.text, "XDG_PICTURES_DIR", "/home/p"), c.folder);
  }
}

// The environment of the process, put back after the test.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    // Copied into a string because a later setenv may invalidate the pointer getenv returned. A
    // variable that was not set leaves value_ empty, which differs from one set to "".
    if (const char* v = std::getenv(name)) value_ = v;
  }
  ~SavedVariable() {
    if (value_) setenv(name_, value_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the string literals used below
  // do.
  const char* name_;
  std::optional<std::string> value_;
};

TEST(UserDirs, ThePicturesFolderIsTheFilesThenTheVariableThenTheHomes) {
  // Saved before the first setenv, and restored by the destructors even when the ASSERT below
  // returns early.
  const SavedVariable config("XDG_CONFIG_HOME"), pictures("XDG_PICTURES_DIR"), home("HOME");
  // An array, not a pointer to a literal: mkdtemp writes the final name over the X's.
  char dir[] = "/tmp/vortaki-user-dirs-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  setenv("XDG_CONFIG_HOME", dir, 1);
  setenv("HOME", "/home/p", 1);
  setenv("XDG_PICTURES_DIR", "/from/variable", 1);
  // The temporary stream closes at the end of this statement, so the line is on disk before
  // picturesFolder() looks for it.
  std::ofstream(std::string(dir) + "/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(picturesFolder(), "/home/p/Bilder");
  std::filesystem::remove(std::string(dir) + "/user-dirs.dirs");
  EXPECT_EQ(picturesFolder(), "/from/variable");
  unsetenv("XDG_PICTURES_DIR");
  EXPECT_EQ(picturesFolder(), "/home/p/Pictures");
  unsetenv("XDG_CONFIG_HOME");  // then the file is ~/.config/user-dirs.dirs
  EXPECT_EQ(userDirsFile(), "/home/p/.config/user-dirs.dirs");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vortaki
