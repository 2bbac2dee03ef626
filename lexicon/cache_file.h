// SPDX-License-Identifier: MIT
// A per-user cache file, read and written with care (lexicon's own):
//
// * read only when the path names a regular file (opened with O_NOFOLLOW and
//   O_NONBLOCK, then fstat), so a symbolic link, a FIFO or a device at the
//   path is never followed, waited on or read;
// * written to a temporary file that mkstemp makes beside it (the path +
//   ".new" + six random letters), then renamed into place: a reader sees the
//   old file or the new one, a link planted at a temporary name is never
//   written through, and a link or FIFO at the path itself is replaced;
// * one writer at a time: a lock file beside it (the path + ".lock", flock);
//   the holder removes the temporary files a killed writer left, and a
//   temporary file is removed when SIGINT or SIGTERM stops the writer.
//
//   CacheReader reader("/home/eva/.cache/rozedazoz/cs_CZ.forms");
//   if (reader.kind() == CacheReader::Kind::Regular) Map(reader.fd());
//   CacheWriter writer(path, note);          // waits for another writer
//   if (writer.Prepare()) writer.Commit(bytes);  // else writer.failure()
#pragma once

#include <string>
#include <string_view>

#include "lexicon/lexicon.h"

namespace roz::lexicon {

// What is at a cache path, and a descriptor to read it when it is a regular
// file (closed by the destructor).
class CacheReader {
public:
    enum class Kind { Missing, Regular, Directory, Other };

    explicit CacheReader(const std::string& path);
    ~CacheReader();
    CacheReader(const CacheReader&) = delete;
    CacheReader& operator=(const CacheReader&) = delete;

    Kind kind() const { return kind_; }
    int fd() const { return fd_; }

private:
    Kind kind_ = Kind::Missing;
    int fd_ = -1;
};

// Writes the file at `path` once: the constructor makes the folder (0700) and
// takes the lock, waiting for another writer (after one `note` that says so);
// Prepare removes stale temporary files and makes this writer's; Commit
// writes the bytes and renames them into place. A step that fails leaves
// failure() saying why (strerror's text) and removes the temporary file. The
// destructor removes an uncommitted temporary file and drops the lock.
class CacheWriter {
public:
    CacheWriter(const std::string& path, const Note& note);
    ~CacheWriter();
    CacheWriter(const CacheWriter&) = delete;
    CacheWriter& operator=(const CacheWriter&) = delete;

    // Whether this writer waited for another one (which may have written the
    // file meanwhile).
    bool waited() const { return waited_; }
    bool Prepare();
    bool Commit(std::string_view bytes);
    const std::string& failure() const { return failure_; }

private:
    void Fail(int error);
    void RemoveTemporary();

    std::string path_;
    std::string temporary_;
    int lock_fd_ = -1;
    int fd_ = -1;
    bool waited_ = false;
    bool guarded_ = false;  // temporary_ is removed on SIGINT and SIGTERM
    std::string failure_;
};

}  // namespace roz::lexicon
