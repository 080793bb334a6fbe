// A file written as a stream beside its name and put in place only once it
// is whole: the saved list (CSV) and the calendar of follow-ups. A reader of
// the name finds the earlier file (or none) or the whole new one, never a
// part, even when the writer is stopped or killed half way.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "db/file_system.h"

namespace vv::data {

// Writes `path` + ".partial" through `write`, then syncs it and renames it
// over `path` when `write` returned true. A stopped or failed save removes
// its partial file and leaves `path` as it was. Returns what `write`
// returned; throws vv::db::Error (Io) naming `path`, or what `write` threw.
bool saveStreamedFile(const std::string& path, const std::function<bool(std::ostream&)>& write,
                      db::FileSystem& files = db::FileSystem::local());

}  // namespace vv::data
