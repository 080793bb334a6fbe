/*
 * Reads and writes the fixed-size pages of one compound index file through a page cache, passing
 * each page through the optional codec on its way to and from the file. A cache miss reads the
 * whole 8-page block around the page, and a decoded node is kept beside its bytes until the page
 * changes. Writes go straight to the file unless a batch is open or write-behind is on; then pages
 * stay dirty in the cache and flushPending writes them in offset order, in merged runs, with
 * header unit 0 last. Before any held-back write, a half-written mark goes to disk in header unit
 * 0, and it is cleared by the first flush outside a batch. Pages are allocated from a free list
 * chained through each free page's first four bytes, with its head in header unit 0, or else past
 * the end of the file.
 */
#include "db/cdx_pager.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "db/byte_order.h"
#include "db/cdx_page_codec.h"
#include "db/error.h"

namespace vv::db {

using namespace cdx;

namespace {
// With 512-byte pages, a 1000-byte file rounds up to 1024.
uint64_t roundUpToPage(uint64_t size) { return (size + kPageSize - 1) / kPageSize * kPageSize; }

// 1024 becomes "0x400"; 16 bytes hold "0x", eight hex digits and the terminator.
std::string hex(uint32_t offset) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", offset);
    return text;
}
}  // namespace

CdxPager::CdxPager(File& file, std::shared_ptr<const CdxPageCodec> codec) : file_(file), codec_(std::move(codec)) {
    invalidate();
}

CdxPager::~CdxPager() {
    try {
        flushPending();
    } catch (...) {
        // A destructor must not throw; the mark on disk tells the next user.
    }
}

std::string CdxPager::where(uint32_t offset) const { return file_.path() + ": node at " + hex(offset); }

void CdxPager::corrupt(uint32_t offset, const std::string& what) const {
    throw Error(ErrorKind::CorruptFile, file_.path() + ": " + what + " (offset " + hex(offset) + ")");
}

// Flushes first, because clearing the cache would drop held-back pages; the free-list head is then
// reloaded on next use, and the generation moves on.
void CdxPager::invalidate() {
    flushPending();
    cache_.clear();
    size_ = file_.size();
    end_ = roundUpToPage(size_);
    freeLoaded_ = false;
    ++generation_;
}

// Re-reads the file size once before failing, so a page that another process has appended is
// accepted.
void CdxPager::checkOffset(uint32_t offset, std::size_t bytes) {
    if (offset % kPageSize != 0) corrupt(offset, "a page pointer off the page boundary");
    if (offset + uint64_t{bytes} > size_) {
        // Another process may have grown the file since we last looked.
        size_ = file_.size();
        end_ = std::max(end_, roundUpToPage(size_));
        if (offset + uint64_t{bytes} > size_) corrupt(offset, "a page pointer past the end of the file");
    }
}

// Lets checkOffset accept pages that exist only in the cache, past the file's last known size;
// end_ never shrinks.
void CdxPager::grown(uint64_t end) {
    size_ = std::max(size_, end);
    end_ = std::max(end_, roundUpToPage(size_));
}

void CdxPager::encode(uint32_t offset, unsigned char* page) const {
    if (codec_) codec_->encode(offset, page, kPageSize);
}

void CdxPager::decode(uint32_t offset, unsigned char* page) const {
    if (codec_) codec_->decode(offset, page, kPageSize);
}

// Drops only when the page would be a new entry, so overwriting a cached page never evicts
// anything.
CdxPager::Cached& CdxPager::slot(uint32_t offset) {
    if (cache_.size() >= kCacheLimit && !cache_.find(offset)) cache_.dropHalf();
    return cache_.insert(offset);
}

// Header units below kHeaderSize are reachable only with header set. In cache-only mode a miss
// throws CdxCacheMiss instead of touching the file. After readAround the page is always cached,
// because readAround fails unless it read the whole page.
CdxPager::Cached& CdxPager::fetch(uint32_t offset, bool header) {
    if (!header && offset < kHeaderSize) corrupt(offset, "a node pointer into the file header");
    if (Cached* cached = cache_.find(offset)) return *cached;
    if (cacheOnly_) throw CdxCacheMiss{};
    checkOffset(offset, kPageSize);
    readAround(offset);
    return *cache_.find(offset);
}

void CdxPager::readAround(uint32_t offset) {
    // One read brings the neighbouring pages of the same 4 KB block too: a
    // tag's leaves lie side by side after a build, and a read costs the same.
    constexpr uint64_t kBlock = 8 * kPageSize;
    // For offset 5120 in a 6000-byte file: start 4096, end min(8192, 5632) = 5632, so pages 4096,
    // 4608 and 5120 are read.
    const uint64_t start = offset / kBlock * kBlock;
    const uint64_t end = std::min(start + kBlock, size_ / kPageSize * kPageSize);
    // Evicting before the loop, not during it, keeps the requested page in the cache until fetch
    // returns it.
    if (cache_.size() + kBlock / kPageSize > kCacheLimit) cache_.dropHalf();  // not while filling
    unsigned char block[kBlock];
    // Pages allocated but still in memory lie past the file's end: read what is there.
    const std::size_t got = file_.readAt(start, block, end - start);
    if (got < offset - start + kPageSize) corrupt(offset, "a page pointer past the end of the file");
    for (uint64_t at = start; at + kPageSize <= start + got; at += kPageSize) {
        const auto page = static_cast<uint32_t>(at);
        if (page != offset && cache_.find(page)) continue;  // ours may be newer than the file's
        unsigned char* bytes = block + (at - start);
        decode(page, bytes);
        Cached& cached = cache_.insert(page);
        std::copy(bytes, bytes + kPageSize, cached.page.begin());
        // A decoded node from earlier bytes must not outlive them.
        cached.node.reset();
    }
}

// The page comes back by value, so the caller edits a copy and must write it back.
CdxPager::Page CdxPager::read(uint32_t offset) { return fetch(offset).page; }

CdxPager::Page CdxPager::readHeaderUnit(uint32_t offset) { return fetch(offset, true).page; }

void CdxPager::forget(uint32_t offset, std::size_t pages) {
    for (std::size_t i = 0; i < pages; ++i) cache_.erase(offset + static_cast<uint32_t>(i * kPageSize));
}

void CdxPager::decodePage(const Page& page, uint32_t offset, std::size_t keyLength, unsigned char filler,
                          CdxNode& node) const {
    try {
        decodeCdxNodeInto(page.data(), keyLength, filler, node);
    } catch (const Error& e) {
        throw Error(ErrorKind::CorruptFile, where(offset) + ": " + e.what());
    }
}

// Decodes into the caller's node; unlike decoded(), nothing is kept in the cache.
void CdxPager::decodeInto(uint32_t offset, std::size_t keyLength, unsigned char filler, CdxNode& node) {
    decodePage(fetch(offset).page, offset, keyLength, filler, node);
}

// The decoded node is shared and replaced, never changed in place, so a holder of the old pointer
// keeps a consistent node. A request with another key length or filler decodes again.
CdxPager::Cached& CdxPager::decoded(uint32_t offset, std::size_t keyLength, unsigned char filler) {
    Cached& cached = fetch(offset);
    if (!cached.node || cached.keyLength != keyLength || cached.filler != filler) {
        auto node = std::make_shared<CdxNode>();
        decodePage(cached.page, offset, keyLength, filler, *node);
        cached.node = std::move(node);
        cached.keyLength = static_cast<uint16_t>(keyLength);
        cached.filler = filler;
    }
    return cached;
}

std::shared_ptr<const CdxNode> CdxPager::node(uint32_t offset, std::size_t keyLength, unsigned char filler) {
    return decoded(offset, keyLength, filler).node;
}

// Under write-behind the mark reaches disk before the first held page. Unit 0 gets the mark again
// while marked, so a header copy the caller took earlier cannot clear it when flushed. Without a
// batch or write-behind the page is encoded into a copy and written at once; the cache keeps plain
// bytes.
CdxPager::Cached& CdxPager::store(uint32_t offset, const Page& page) {
    if (writeBehind_ && !marked_) markHalfWritten();
    grown(offset + uint64_t{kPageSize});
    ++generation_;
    Cached& cached = slot(offset);
    cached.page = page;
    cached.node.reset();
    if (offset == 0 && marked_) writeLe32(cached.page.data() + kHeaderHalfWritten, kHalfWrittenMark);
    if (batch_ || writeBehind_) {
        // The dirty flag keeps each offset in dirty_ at most once.
        if (!cached.dirty) dirty_.push_back(offset);
        cached.dirty = true;
        return cached;
    }
    Page stored = page;
    encode(offset, stored.data());
    file_.writeAt(offset, stored.data(), kPageSize);
    return cached;
}

void CdxPager::write(uint32_t offset, const Page& page) { store(offset, page); }

// Reads both header units from the file, then overlays any dirty cached unit, which is newer.
void CdxPager::readHeader(uint32_t offset, unsigned char* header) {
    if (cacheOnly_) throw CdxCacheMiss{};
    checkOffset(offset, kHeaderSize);
    file_.readExact(offset, header, kHeaderSize);
    decode(offset, header);
    decode(offset + kPageSize, header + kPageSize);
    // A unit changed here but not yet written (the file header's counter
    // and free list) is newer than the file's.
    for (std::size_t unit = 0; unit < 2; ++unit)
        if (const Cached* cached = cache_.find(offset + static_cast<uint32_t>(unit * kPageSize));
            cached && cached->dirty)
            std::copy(cached->page.begin(), cached->page.end(), header + unit * kPageSize);
}

void CdxPager::writeHeader(uint32_t offset, const unsigned char* header) {
    // Writing the header after the held pages keeps the file in write order. The cached units are
    // dropped afterwards, so later reads see the new bytes.
    flushPending();  // what is on disk stays in write order
    unsigned char stored[kHeaderSize];
    std::copy(header, header + kHeaderSize, stored);
    encode(offset, stored);
    encode(offset + kPageSize, stored + kPageSize);
    file_.writeAt(offset, stored, kHeaderSize);
    grown(offset + uint64_t{kHeaderSize});
    forget(offset, 2);
    if (offset == 0) freeLoaded_ = false;
    ++generation_;
}

// Encodes the caller's buffer in place. Flushing first means held pages in this range reach the
// file before the run overwrites them.
void CdxPager::writeRun(uint32_t offset, unsigned char* pages, std::size_t count) {
    flushPending();
    forget(offset, count);
    for (std::size_t i = 0; i < count; ++i)
        encode(offset + static_cast<uint32_t>(i * kPageSize), pages + i * kPageSize);
    file_.writeAt(offset, pages, count * kPageSize);
    grown(offset + uint64_t{count * kPageSize});
    ++generation_;
}

void CdxPager::loadFreeList() {
    if (freeLoaded_) return;
    freeHead_ = readLe32(readHeaderUnit(0).data() + kHeaderFreeList);
    // Offset 0 is the header, so 0 can stand for an empty list, and kNoPage is read as empty too.
    if (freeHead_ == kNoPage) freeHead_ = 0;
    freeLoaded_ = true;
}

void CdxPager::storeFreeList(uint32_t head) {
    Page unit = readHeaderUnit(0);
    writeLe32(unit.data() + kHeaderFreeList, head);
    write(0, unit);
    freeHead_ = head;
    freeLoaded_ = true;
}

// Clearing counted_ lets noteChange raise the change counter once for the whole batch.
void CdxPager::beginBatch() {
    // The mark goes to disk before anything the batch speaks for (the
    // caller's record included), so a writer that dies half-way leaves an
    // index that says so and the next user rebuilds it.
    if (!marked_) markHalfWritten();
    batch_ = true;
    counted_ = false;
}

void CdxPager::abandonBatch() {
    // Nothing of the batch reaches the file; the mark stays on disk until
    // the caller has rebuilt the index, since held-back pages go too.
    batch_ = false;
    counted_ = false;
    dirty_.clear();
    // Clearing marked_ keeps a later flush from removing the mark that is still on disk.
    marked_ = false;
    cache_.clear();
    size_ = file_.size();
    end_ = roundUpToPage(size_);
    freeLoaded_ = false;
    ++generation_;
}

void CdxPager::endBatch() {
    batch_ = false;
    counted_ = false;
    // With write-behind, pages build up until kWriteBehindPages are held. Because batch_ is
    // already false, that flush also clears the mark.
    if (!writeBehind_ || dirty_.size() >= kWriteBehindPages) flushPending();
}

void CdxPager::setWriteBehind(bool on) {
    // Flushes before turning off, or held pages would wait for an unrelated flush.
    if (!on) flushPending();
    writeBehind_ = on;
}

bool CdxPager::halfWritten(const unsigned char* headerUnit) {
    return readLe32(headerUnit + kHeaderHalfWritten) == kHalfWrittenMark;
}

// Writes unit 0 directly, outside dirty_, so the mark is on disk before anything it covers.
void CdxPager::markHalfWritten() {
    Cached& unit = fetch(0, true);
    writeLe32(unit.page.data() + kHeaderHalfWritten, kHalfWrittenMark);
    Page stored = unit.page;
    encode(0, stored.data());
    file_.writeAt(0, stored.data(), kPageSize);
    marked_ = true;
}

void CdxPager::flushPending() {
    // Outside a batch nothing half done is left once these pages are out.
    const bool settled = marked_ && !batch_;
    // Clearing the mark in the cached unit and queueing it means the cleared mark reaches disk
    // only with the final write.
    if (settled) {
        Cached& unit = fetch(0, true);
        writeLe32(unit.page.data() + kHeaderHalfWritten, 0);
        if (!unit.dirty) dirty_.push_back(0);
        unit.dirty = true;
    }
    if (dirty_.empty()) return;
    std::sort(dirty_.begin(), dirty_.end());
    std::vector<unsigned char> run;
    uint32_t runStart = 0;
    auto writeRunOut = [&] {
        if (!run.empty()) file_.writeAt(runStart, run.data(), run.size());
        run.clear();
    };
    auto append = [&](uint32_t offset, const Page& page) {
        run.insert(run.end(), page.begin(), page.end());
        encode(offset, run.data() + run.size() - kPageSize);
    };
    // A short gap of pages we hold unchanged is written along with its
    // neighbours: one long write costs less than several short ones.
    auto bridge = [&](uint32_t to) {
        const uint64_t from = runStart + run.size();
        // Example: with 1024 and 2048 dirty and 1536 cached, one 1536-byte write from 1024
        // replaces two writes. A gap with any page missing from the cache is not bridged.
        if (to < from || to - from > kBridgePages * kPageSize) return false;
        for (uint64_t at = from; at < to; at += kPageSize)
            if (!cache_.find(static_cast<uint32_t>(at))) return false;
        for (uint64_t at = from; at < to; at += kPageSize)
            append(static_cast<uint32_t>(at), cache_.find(static_cast<uint32_t>(at))->page);
        return true;
    };
    auto add = [&](uint32_t offset) {
        if (!run.empty() && offset != runStart + run.size() && !bridge(offset)) writeRunOut();
        if (run.empty()) runStart = offset;
        append(offset, cache_.find(offset)->page);
    };
    // The file header (change counter, free list) goes last, after the
    // pages it speaks for.
    const bool header = dirty_.front() == 0;
    // Sorted, the header unit at 0 comes first, so it is skipped here and written alone at the
    // end.
    for (std::size_t i = header ? 1 : 0; i < dirty_.size(); ++i) add(dirty_[i]);
    writeRunOut();
    if (header) {
        add(0);
        writeRunOut();
    }
    // Flags are cleared only after every write has succeeded; if a write throws, dirty_ and the
    // flags stay for a retry.
    for (const uint32_t offset : dirty_) cache_.find(offset)->dirty = false;
    dirty_.clear();
    if (settled) marked_ = false;
}

void CdxPager::noteChange() {
    // Inside a batch only the first call counts; outside one, every call raises the counter, which
    // wraps as an unsigned 32-bit value.
    if (batch_ && counted_) return;
    counted_ = true;
    Page unit = readHeaderUnit(0);
    writeLe32(unit.data() + kHeaderCounter, readLe32(unit.data() + kHeaderCounter) + 1);
    write(0, unit);
}

// Read from the cached unit, so it includes changes not yet in the file.
uint32_t CdxPager::changeCounterWritten() { return readLe32(fetch(0, true).page.data() + kHeaderCounter); }

uint32_t CdxPager::changeCounterOnDisk() { return headerOnDisk().counter; }

// Goes past the cache to the file, so it sees another writer's counter and mark.
CdxPager::HeaderState CdxPager::headerOnDisk() {
    Page unit;
    file_.readExact(0, unit.data(), kPageSize);
    decode(0, unit.data());
    return {readLe32(unit.data() + kHeaderCounter), halfWritten(unit.data())};
}

uint32_t CdxPager::allocate() {
    loadFreeList();
    if (freeHead_ == 0) return allocateAtEnd(1);
    const uint32_t offset = freeHead_;
    const Page page = read(offset);
    const uint32_t next = readLe32(page.data());
    // A next link must be 0 (the end of the list) or a page-aligned offset past the header and
    // inside end_.
    if (next != 0 && (next % kPageSize != 0 || next < kHeaderSize || next + uint64_t{kPageSize} > end_))
        corrupt(offset, "a broken free page list");
    storeFreeList(next);
    return offset;
}

// Only reserves offsets; nothing is written, and size_ grows when the page is stored. The end must
// stay within kNoPage, so every offset fits in 32 bits.
uint32_t CdxPager::allocateAtEnd(std::size_t pages) {
    if (end_ + pages * kPageSize > kNoPage)
        throw Error(ErrorKind::Io, file_.path() + ": the index file would grow past 4 GB");
    const auto offset = static_cast<uint32_t>(end_);
    end_ += pages * kPageSize;
    return offset;
}

// The freed page is zeroed except for a link to the old head, and becomes the new head, so the
// last page released is the first one reused.
void CdxPager::release(uint32_t offset) {
    loadFreeList();
    Page page{};
    writeLe32(page.data(), freeHead_);
    write(offset, page);
    storeFreeList(offset);
}

}  // namespace vv::db
