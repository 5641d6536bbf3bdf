#pragma once
// Files of the data folder, opened so that what stands at a path cannot redirect a write: a symbolic
// link is not followed when a file is created or appended to, temporary files are created exclusively,
// and a FIFO, folder or device is never opened for a read that could block.
#include <string>

namespace engine {

// What stands at path, without following a link: "missing", "a file", "a folder", "a symbolic link",
// "a FIFO", "a socket", "a device".
std::string FileKind(const std::string& path);

// Reads a whole regular file (a link to one is followed). Anything else is refused without blocking:
// error is "<path> is a FIFO, not a file", "<path>: cannot open it: <reason>".
bool ReadRegularFile(const std::string& path, std::string& text, std::string& error);

// Appends data to path, creating it when missing; a symbolic link or anything but a regular file at
// path is refused (error names it) and nothing is written.
bool AppendToFile(const std::string& path, const std::string& data, std::string& error);

// Replaces path with data as a whole: written to "<path>.tmp", created exclusively (whatever stood
// there, a link included, is removed first, never followed), synced and renamed over path.
bool ReplaceFile(const std::string& path, const std::string& data, std::string& error);

// For a database file about to be opened: "" when it is missing or a regular file; when it is a
// symbolic link to a regular file, "" with *linkTarget set to where it points; otherwise why it cannot be
// used ("it is a symbolic link to /x/y, which does not exist", "it is a FIFO, not a file").
std::string DatabaseFileProblem(const std::string& path, std::string* linkTarget);

// SQLite's side files of a database ("-wal", "-shm", "-journal"): "" when each is missing or a regular
// file, otherwise which one is what ("/d/prefs.sqlite-wal is a folder, not a side file of the database").
std::string SideFileProblem(const std::string& path);

}  // namespace engine
