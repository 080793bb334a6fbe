// Whether an entry makes a new record (Add, Copy) or changes one that is
// stored (Edit). Storing stamps and keys depend on it; the window that runs
// the entry owns it, so a second window of the same kind cannot change it.
#pragma once

namespace vv::shared {

enum class EntryAction { Add, Copy, Edit };

enum class EntryKind { New, Existing };

constexpr EntryKind entryKindOf(EntryAction action) {
    return action == EntryAction::Edit ? EntryKind::Existing : EntryKind::New;
}

}  // namespace vv::shared
