// The byte ranges one open file holds locked, for a system whose locks
// stack and must be released exactly as they were taken (Windows). Through
// it the File seam keeps the rules the engine and its tests know from POSIX:
// a lock replaces the file's own locks in its range (so a file never
// conflicts with itself), an unlock releases whatever part of a held range
// it covers, and length 0 reaches to the end of the file and beyond.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "db/file_system.h"

namespace vv::db {

class HeldLocks {
public:
    // The system's calls: acquire returns false when refused without waiting.
    struct System {
        std::function<bool(uint64_t offset, uint64_t length, LockType type, bool wait)> acquire;
        std::function<void(uint64_t offset, uint64_t length)> release;
    };
    explicit HeldLocks(System system) : system_(std::move(system)) {}

    bool take(uint64_t offset, uint64_t length, LockType type, bool wait);
    void drop(uint64_t offset, uint64_t length);
    void dropAll();

private:
    struct Piece {
        uint64_t end;
        LockType type;
    };
    // Lets go of every piece overlapping [begin, end) and takes back the
    // parts outside it; returns the parts inside, by start.
    std::map<uint64_t, Piece> cut(uint64_t begin, uint64_t end);
    void add(uint64_t begin, uint64_t end, LockType type, bool wait);

    System system_;
    std::map<uint64_t, Piece> held_;  // by start; disjoint; each one lock of the system
};

}  // namespace vv::db
