// The temporaries a SafeFile writes before it renames them into place,
// named ".NAME.tmpPID-N" beside their target. A process that is stopped by a
// signal removes its own (removeTemporariesOnSignals); one that was killed
// outright leaves them, and the next process to write into the same folder
// removes those whose process is gone.
#pragma once

#include <string>

namespace vortaki {

// ".NAME.tmpPID-N" in `directory` (with its slash, or empty) for target NAME.
std::string temporaryName(const std::string& directory, const std::string& name, long pid, unsigned n);

// Keeps `path` to be removed should a signal end the process; the handle
// goes to forgetTemporary once the file is renamed or removed. -1 when all
// the places are taken (the file is then not removed on a signal).
int rememberTemporary(const std::string& path);
void forgetTemporary(int handle);

// SIGINT, SIGTERM and SIGHUP remove every remembered temporary and then end
// the process as the signal would have.
void removeTemporariesOnSignals();

// Removes the temporaries in `directory` (with its slash, or empty) that a
// process of this user left when it died; once for each folder a process writes into.
void removeStaleTemporaries(const std::string& directory);

}  // namespace vortaki
