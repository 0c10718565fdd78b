// The file-system calls of the preference files that differ by platform (storage_desktop.cpp,
// storage_web.cpp; the build picks one): the desktop syncs folders and has Linux's renameat2, the
// browser copies its file system into the page's IndexedDB; and the build identity.
#pragma once

#include <filesystem>
#include <string>

namespace sf::prefs {

/// After a file in `dir` was replaced by a rename: make the replacement survive a crash (or, in
/// the browser, a closed tab). Best effort; the write itself has already succeeded.
void makeRenameDurable(const std::filesystem::path& dir);

/// Renames `from` to `to` unless `to` exists (then fails with EEXIST), even when another copy of
/// the game makes `to` at the same moment. 0, or -1 with errno set.
int renameWithoutReplacing(const std::string& from, const std::string& to);

/// The identity of this build of the program (the ELF build id on the desktop), which keys the
/// content cache; empty when unknown (the cache is then not used).
std::string programBuildId();

}  // namespace sf::prefs
