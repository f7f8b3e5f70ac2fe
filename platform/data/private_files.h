// Files and folders of the database client that only their owner may read:
// the database with its -wal and -shm, the alias file, and their folders.
//
// What is created here is created readable by the owner only (folders 0700,
// files 0600) whatever the umask; a file or folder already there keeps its
// mode, which its owner may have chosen.
#pragma once

#include <QString>

namespace platform::PrivateFiles {

// Creates the folder and every missing folder above it. Returns false when
// one cannot be made.
bool makeFolder(const QString& path);
// Creates the file, empty, unless it is there already; its folder must be.
// Returns false when it is not there and cannot be made.
bool makeFile(const QString& path);

} // namespace platform::PrivateFiles
