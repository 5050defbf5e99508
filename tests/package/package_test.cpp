// The Debian package: `cpack -G DEB` makes vortaki_<version>_<arch>.deb
// holding the files of the install table under /usr, with a control file as
// Debian's games have it and no lintian errors; its game, extracted, starts
// to the title under Xvfb.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/installed_files.h"
#include "tests/support/x_session.h"
#include "vortaki_version.h"

namespace {

using namespace vortaki::testing;
using namespace std::chrono_literals;

// The package, made once for the whole test program; empty when it could not be.
const std::string& package() {
  static TempDir dir;
  static const std::string deb = [] {
    for (const char* tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps", "file"}) {
      if (!haveTool(tool)) return std::string();
    }
    const Ran ran = runShell("cd " + dir.path() + " && cpack -G DEB -B " + dir.path() +
                             " --config " VORTAKI_BINARY_DIR "/CPackConfig.cmake");
    const std::string path = dir.path() + "/vortaki_" + vortaki::kVersion + "_amd64.deb";
    if (ran.status != 0 || !std::filesystem::exists(path)) {
      ADD_FAILURE() << "cpack made no " << path << ":\n" << ran.out << ran.err;
      return std::string();
    }
    return path;
  }();
  return deb;
}

#define REQUIRE_PACKAGE()                                                   \
  if (package().empty()) {                                                  \
    if (!HasFailure()) GTEST_SKIP() << "cpack or the dpkg tools are missing"; \
    return;                                                                 \
  }

TEST(Package, HoldsTheInstallTableUnderUsrWithAGamesControlFile) {
  REQUIRE_PACKAGE();
  // dpkg-deb -c: "-rwxr-xr-x root/root 183480 2026-12-24 20:01 ./usr/games/vortaki"
  std::set<std::string> files;
  std::istringstream listing(runShell("dpkg-deb -c " + package()).out);
  for (std::string line; std::getline(listing, line);) {
    if (line.empty() || line[0] == 'd') continue;
    EXPECT_EQ(line.rfind("-rw", 0), 0u) << "only plain files: " << line;
    EXPECT_NE(line.find(" root/root "), std::string::npos) << line;
    files.insert(line.substr(line.find(" ./usr/") + 7));
  }
  EXPECT_EQ(files, kInstalledFiles);

  const std::string control = runShell("dpkg-deb -f " + package()).out;
  for (const std::string& field : std::vector<std::string>{"Package: vortaki\n", "Section: games\n", "Priority: optional\n",
                                  "Version: " + std::string(vortaki::kVersion) + "\n", "Architecture: amd64\n"}) {
    EXPECT_NE(control.find(field), std::string::npos) << field << control;
  }
  EXPECT_NE(control.find("Maintainer: VORTAKI developers <vortaki@example.org>\n"), std::string::npos) << control;
  // Depends, from dpkg-shlibdeps: the libraries the programs link to.
  for (const char* library : {"libc6", "libsdl2-2.0-0", "libpng16-16", "libstdc++6"}) {
    EXPECT_NE(control.find(library), std::string::npos) << library << " missing from Depends:\n" << control;
  }
}

TEST(Package, LintianFindsNoErrors) {
  REQUIRE_PACKAGE();
  if (!haveTool("lintian")) GTEST_SKIP() << "lintian is missing";
  const Ran ran = runShell("lintian --pedantic " + package());
  std::istringstream lines(ran.out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_NE(line.rfind("E:", 0), 0u) << line;
    EXPECT_NE(line.rfind("W:", 0), 0u) << line;
  }
}

class ExtractedPackage : public XSession {};

TEST_F(ExtractedPackage, GameStartsToTheTitle) {
  REQUIRE_PACKAGE();
  TempDir root;
  ASSERT_EQ(runShell("dpkg-deb -x " + package() + " " + root.path()).status, 0);
  startWindow({root.path() + "/usr/games/vortaki"}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"});
  if (HasFatalFailure()) return;
  EXPECT_TRUE(waitFor([](const Picture& p) { return p.width == 640 && p.lit(1, 0, 200, 460) > 20000; }, 5s))
      << "no title";
}

}  // namespace
