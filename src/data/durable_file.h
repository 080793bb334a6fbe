// Small files whose contents must survive a power cut once written: the
// manifests of the import's replacements, the export's OUTBOX.SENT and
// SHIPPED.TXT, the copy of an earlier archive.
// Written beside their name, synced, then renamed into place, with the
// folder synced too.
#pragma once

#include <string>

#include "db/file_system.h"

namespace vv::data {

// Replaces `path` with `text`; throws vv::db::Error (Io) when it cannot.
void writeFileDurably(const std::string& path, const std::string& text,
                      db::FileSystem& files = db::FileSystem::local());

// Copies `from` to `to` the same way: a reader of `to` finds the earlier
// file or the whole copy. Throws vv::db::Error.
void copyFileDurably(const std::string& from, const std::string& to, db::FileSystem& files = db::FileSystem::local());

// Makes renames and removals in `folder` durable, as far as its file
// system can; never throws.
void syncFolder(const std::string& folder, db::FileSystem& files = db::FileSystem::local());

// The folder part of a path ("" for a bare name).
std::string folderOf(const std::string& path);

}  // namespace vv::data
