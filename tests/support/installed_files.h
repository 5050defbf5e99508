// What an installed VORTAKI consists of, and the commands the install and
// package tests run: one table of paths for `cmake --install` and the .deb.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace vortaki::testing {

// Every file under the install prefix, and nothing else.
inline const std::set<std::string> kInstalledFiles = {
    "games/vortaki",
    "games/vortaki-replay",
    "share/applications/vortaki.desktop",
    "share/metainfo/org.example.vortaki.metainfo.xml",
    "share/icons/hicolor/16x16/apps/vortaki.png",
    "share/icons/hicolor/32x32/apps/vortaki.png",
    "share/icons/hicolor/48x48/apps/vortaki.png",
    "share/icons/hicolor/64x64/apps/vortaki.png",
    "share/icons/hicolor/128x128/apps/vortaki.png",
    "share/icons/hicolor/256x256/apps/vortaki.png",
    "share/man/man6/vortaki.6.gz",
    "share/man/man6/vortaki-replay.6.gz",
    "share/doc/vortaki/README.md",
    "share/doc/vortaki/LICENSE",
    "share/doc/vortaki/copyright",
    "share/doc/vortaki/changelog.gz",
};

// The files under `root`, as paths relative to it.
inline std::set<std::string> filesUnder(const std::filesystem::path& root) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) files.insert(std::filesystem::relative(entry.path(), root).string());
  }
  return files;
}

// A directory of its own under /tmp, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/vortaki-test-XXXXXX";
    if (mkdtemp(name) != nullptr) path_ = name;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A shell command's exit status and what it wrote to each stream.
struct Ran {
  int status = -1;
  std::string out, err;
};

inline Ran runShell(const std::string& command) {
  TempDir dir;
  const std::string out = dir.path() + "/out", err = dir.path() + "/err";
  const int raw = std::system(("(" + command + ") >" + out + " 2>" + err + " </dev/null").c_str());
  Ran ran;
  ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  ran.out = readFile(out);
  ran.err = readFile(err);
  return ran;
}

}  // namespace vortaki::testing
