/*
 * Keeps a table's CDX index in step with its records: each tag in the CdxFile gets a compiled key
 * expression and an optional FOR filter, and those compiled tags turn records into fixed-length
 * keys. open() compiles the tags of an existing file and records its change counter and
 * half-written mark, which catchUp() later compares against the disk header. build() and
 * rebuildInPlace() compile every definition first, feed all tags from one record scan, sort and
 * pack the tags on worker threads, and write them out in tag order. Encrypted tables pass every
 * index page through a codec made from the table cipher.
 */
#include "db/table_index.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <optional>
#include <thread>

#include "db/byte_order.h"
#include "db/cdx_tree_build.h"
#include "db/error.h"
#include "db/flat_keys.h"

namespace vv::db {
namespace {

// Index pages of an encrypted table go to disk encrypted with the table's
// cipher, each tweaked by its place in the file.
class CipherPageCodec final : public CdxPageCodec {
public:
    // cipher_ is a TableCipher value rather than a reference, so the codec holds its own copy and
    // does not depend on the caller's cipher staying alive.
    explicit CipherPageCodec(const TableCipher& cipher) : cipher_(cipher) {}
    void encode(uint64_t offset, unsigned char* page, std::size_t size) const override {
        cipher_.encryptPage(offset, page, size);
    }
    void decode(uint64_t offset, unsigned char* page, std::size_t size) const override {
        cipher_.decryptPage(offset, page, size);
    }

private:
    TableCipher cipher_;
};

// A null cipher gives a null codec, and the pages are then stored as they are. The one shared
// codec is handed to both the CdxFile and the TableIndex, so reading, writing and header patching
// all use the same transform.
std::shared_ptr<const CdxPageCodec> codecFor(const TableCipher* cipher) {
    if (!cipher) return nullptr;
    return std::make_shared<CipherPageCodec>(*cipher);
}

// Logical keys also map to Character here; computeKey stores them as a single 'T' or 'F' byte.
CdxKeyType keyTypeOf(ValueType type) {
    switch (type) {
        case ValueType::Numeric: return CdxKeyType::Numeric;
        case ValueType::Date: return CdxKeyType::Date;
        default: return CdxKeyType::Character;
    }
}

// Numeric and Date keys are always 8 bytes and Logical keys 1 byte. A Character key takes the
// expression's fixed width, which must be from 1 to 240, so a variable-width expression reporting
// 0 is refused before any key is built.
std::size_t keyLengthOf(const Expression& key, const std::string& tagName) {
    switch (key.type()) {
        case ValueType::Numeric:
        case ValueType::Date: return 8;
        case ValueType::Logical: return 1;
        case ValueType::Character: break;
    }
    const int width = key.width();
    if (width <= 0)
        throw Error(ErrorKind::BadExpression,
                    "The key of tag " + tagName + " (" + key.text() + ") does not have a fixed length");
    if (width > 240)
        throw Error(ErrorKind::BadExpression,
                    "The key of tag " + tagName + " (" + key.text() + ") is longer than 240 characters");
    return static_cast<std::size_t>(width);
}

// Character results are fitted to the tag's length in both directions: with length 5, "ABC"
// becomes "ABC  " and "ABCDEFG" becomes "ABCDE". The type argument is not used.
void computeKey(const Expression& key, CdxKeyType type, std::size_t length, const RecordView& record,
                std::string& out) {
    switch (key.type()) {
        case ValueType::Numeric: out = cdxNumericKey(key.evalNumber(record)); return;
        case ValueType::Date: out = cdxDateKey(key.evalDate(record).julian()); return;
        case ValueType::Logical: out.assign(1, key.evalLogical(record) ? 'T' : 'F'); return;
        case ValueType::Character: break;
    }
    (void)type;
    key.evalTextInto(record, out);
    out.resize(length, ' ');
}

}  // namespace

TableIndex::TableIndex(std::unique_ptr<CdxFile> cdx, const FieldList& fields, const CodePage& codePage,
                       std::shared_ptr<const CdxPageCodec> codec)
    : cdx_(std::move(cdx)), fields_(fields), codePage_(codePage), codec_(std::move(codec)) {}

std::unique_ptr<TableIndex> TableIndex::open(std::unique_ptr<File> file, const FieldList& fields,
                                             const CodePage& codePage, const TableCipher* cipher) {
    auto codec = codecFor(cipher);
    auto cdx = CdxFile::open(std::move(file), codec);
    std::unique_ptr<TableIndex> index(new TableIndex(std::move(cdx), fields, codePage, codec));
    index->compileTags();
    // The on-disk counter taken here is the baseline that catchUp() compares against to detect
    // other writers.
    const auto disk = index->cdx_->headerOnDisk();
    index->counter_ = disk.counter;
    index->openedHalfWritten_ = disk.halfWritten;
    return index;
}

// A tag whose expressions fail to compile is still kept, with an invalid key and a problem text.
// Opening therefore succeeds, and keyOf, requireMaintainable and verify raise or report the
// problem only when that tag is actually needed.
TableIndex::Tag TableIndex::compileTag(CdxTag& cdx) const {
    Tag tag;
    tag.cdx = &cdx;
    try {
        tag.key = Expression::compile(cdx.keyExpression(), fields_, codePage_);
        tag.fields = tag.key.fieldNames();
        cdx.setKeyType(keyTypeOf(tag.key.type()));
        if (!cdx.forExpression().empty())
            tag.condition = Expression::compileFilter(cdx.forExpression(), fields_, codePage_);
    } catch (const Error& e) {
        tag.key = Expression();
        tag.problem =
            "the tag " + cdx.name() + " (" + cdx.keyExpression() + ") cannot be kept up to date here: " + e.what();
    }
    return tag;
}

void TableIndex::compileTags() {
    tags_.clear();
    for (CdxTag* cdx : cdx_->tags()) tags_.push_back(compileTag(*cdx));
}

// The name is resolved by the CdxFile and then matched to a compiled tag by pointer. Null is
// returned when either step finds nothing.
TableIndex::Tag* TableIndex::find(std::string_view name) {
    CdxTag* cdx = cdx_->findTag(name);
    if (!cdx) return nullptr;
    for (Tag& tag : tags_)
        if (tag.cdx == cdx) return &tag;
    return nullptr;
}

// Returning false means the FOR condition excludes the record, so callers neither insert nor
// remove a key for it.
bool TableIndex::keyOf(const Tag& tag, const RecordView& record, std::string& out) const {
    if (!tag.key.valid()) throw Error(ErrorKind::InvalidState, cdx_->path() + ": " + tag.problem);
    if (tag.condition.valid() && !tag.condition.evalLogical(record)) return false;
    computeKey(tag.key, tag.cdx->keyType(), tag.cdx->keyLength(), record, out);
    return true;
}

// A Numeric seek must parse as a whole apart from trailing spaces: "12.5 " is accepted and "12x"
// is refused. A Date seek tries the display form, then the DTOS form, and an all-blank text means
// the empty date. Character values are each converted to the code page and padded to their field's
// width.
std::optional<std::string> TableIndex::soughtKey(const Tag& tag, const std::vector<std::string>& valuesUtf8) const {
    auto refuse = [&](const std::string& what) {
        throw Error(ErrorKind::InvalidArgument, "Cannot seek " + what + " on tag " + tag.cdx->name());
    };
    if (valuesUtf8.empty()) refuse("nothing");
    const std::string& first = valuesUtf8.front();
    if (tag.cdx->keyType() != CdxKeyType::Character && valuesUtf8.size() != 1) refuse("several values");
    if (tag.cdx->keyType() == CdxKeyType::Numeric) {
        double v = 0;
        std::size_t used = 0;
        try {
            v = std::stod(first, &used);
        } catch (const std::logic_error&) {
            used = 0;
        }
        if (used == 0 || first.find_first_not_of(' ', used) != std::string::npos) refuse("\"" + first + "\"");
        return cdxNumericKey(v);
    }
    if (tag.cdx->keyType() == CdxKeyType::Date) {
        auto d = Date::fromDisplay(first);
        if (!d) d = Date::fromDtos(first);
        if (!d && first.find_first_not_of(' ') == std::string::npos) d = Date();
        if (!d) refuse("\"" + first + "\"");
        return cdxDateKey(d->julian());
    }
    std::string key;
    for (std::size_t i = 0; i < valuesUtf8.size(); ++i) {
        std::string bytes = codePage_.fromUtf8(valuesUtf8[i]);
        // Each value fills its field's width in the key.
        std::size_t width = 0;
        // Width stays 0 when the key has fewer field names than there are values, or when a name
        // matches no field. Only the last value may be without a width, and it is then appended
        // unpadded.
        if (i < tag.fields.size())
            for (const FieldDef& f : fields_)
                if (f.name == tag.fields[i]) width = f.type == FieldType::Date ? 8 : f.width;
        if (width == 0 && i + 1 < valuesUtf8.size()) refuse("more values than the key has fields");
        // One text longer than the first field is the whole key, as a
        // composite key is often sought.
        if (valuesUtf8.size() == 1 && bytes.size() > width) width = 0;
        if (width > 0) {
            while (bytes.size() > width && bytes.back() == ' ') bytes.pop_back();
            // A value that is still longer than its field after trailing spaces are trimmed cannot
            // equal any key, so nullopt is returned instead of an error.
            if (bytes.size() > width) return std::nullopt;
            bytes.resize(width, ' ');
        }
        key += bytes;
    }
    if (key.size() > tag.cdx->keyLength()) key.resize(tag.cdx->keyLength());
    return key;
}

void TableIndex::requireMaintainable() const {
    for (const Tag& tag : tags_)
        if (!tag.key.valid()) throw Error(ErrorKind::InvalidState, cdx_->path() + ": " + tag.problem);
}

TableIndex::~TableIndex() {
    try {
        cdx_->flushPending();
    } catch (...) {
        // A destructor must not throw; check and the rebuild find what is missing.
        // (Only an unfinished batch after an error can be pending here.)
    }
}

// A null oldRecord means the record is new, so keys are only inserted. When both keys exist and
// are equal, the tag is left untouched; otherwise the old entry is removed before the new one is
// inserted.
void TableIndex::update(uint32_t recno, const unsigned char* oldRecord, const unsigned char* newRecord,
                        const MemoSource* memos) {
    // All tags' pages go out together at commitChange(), each written once,
    // with one change of the counter for the whole post.
    std::string oldKey, newKey;
    for (Tag& tag : tags_) {
        const bool hadKey = oldRecord && keyOf(tag, RecordView{oldRecord, recno, memos}, oldKey);
        const bool hasKey = keyOf(tag, RecordView{newRecord, recno, memos}, newKey);
        if (hadKey && hasKey && oldKey == newKey) continue;
        if (hadKey) tag.cdx->remove(oldKey, recno);
        if (hasKey) tag.cdx->insert(newKey, recno);
    }
    cdx_->noteChange();
}

// The replacement index is built in a scratch file with the same codec and tag definitions. Its
// pages are then copied over the live file and the live file is truncated to the new size. The
// header page is written last, with the counter one higher and the half-written mark cleared.
void TableIndex::rebuildInPlace(std::unique_ptr<File> scratch, const RecordScan& scan, const MemoSource* memos) {
    const std::vector<IndexTagDefinition> wanted = tagDefinitions();
    const uint32_t counter = cdx_->headerOnDisk().counter;
    cdx_->abandonBatch();  // whatever we held is as suspect as the file
    auto fresh = buildWith(std::move(scratch), fields_, codePage_, codec_, wanted, scan, memos);
    File& from = fresh->cdx_->file();
    File& to = cdx_->file();
    const uint64_t size = from.size();
    std::vector<unsigned char> chunk(1 << 20);
    // Starting at kPageSize skips the header page; it is written separately below.
    for (uint64_t at = cdx::kPageSize; at < size; at += chunk.size()) {
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(chunk.size(), size - at));
        from.readExact(at, chunk.data(), n);
        to.writeAt(at, chunk.data(), n);
    }
    to.truncate(size);
    // The file header last: until it is written the old mark stands.
    unsigned char unit[cdx::kPageSize];
    from.readExact(0, unit, sizeof unit);
    // The header page is encoded like any other page at offset 0, so it must be decoded before its
    // fields are patched and encoded again afterwards.
    if (codec_) codec_->decode(0, unit, sizeof unit);
    writeLe32(unit + cdx::kHeaderCounter, counter + 1);
    writeLe32(unit + cdx::kHeaderHalfWritten, 0);
    if (codec_) codec_->encode(0, unit, sizeof unit);
    to.writeAt(0, unit, sizeof unit);
    fresh.reset();
    // Cached pages and compiled tags refer to the old contents, so both are renewed, and counter_
    // is taken from the file just written.
    cdx_->invalidate();
    compileTags();
    counter_ = cdx_->changeCounter();
    openedHalfWritten_ = false;
}

std::unique_ptr<TableIndex> TableIndex::build(std::unique_ptr<File> file, const FieldList& fields,
                                              const CodePage& codePage, const TableCipher* cipher,
                                              const std::vector<IndexTagDefinition>& definitions,
                                              const RecordScan& scan, const MemoSource* memos) {
    return buildWith(std::move(file), fields, codePage, codecFor(cipher), definitions, scan, memos);
}

// A bad expression, or a key length that keyLengthOf refuses, throws before the scan starts and
// before anything is written to the file.
std::unique_ptr<TableIndex> TableIndex::buildWith(std::unique_ptr<File> file, const FieldList& fields,
                                                  const CodePage& codePage, std::shared_ptr<const CdxPageCodec> codec,
                                                  const std::vector<IndexTagDefinition>& definitions,
                                                  const RecordScan& scan, const MemoSource* memos) {
    // Compile everything before the old file is touched.
    struct Plan {
        Expression key, condition;
        std::optional<FlatKeys> keys;
    };
    std::vector<Plan> plans(definitions.size());
    std::vector<CdxTagDef> defs(definitions.size());
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        Plan& plan = plans[i];
        CdxTagDef& def = defs[i];
        plan.key = Expression::compile(definitions[i].expression, fields, codePage);
        if (!definitions[i].condition.empty())
            plan.condition = Expression::compileFilter(definitions[i].condition, fields, codePage);
        def.name = definitions[i].name;
        def.keyExpression = definitions[i].expression;
        def.forExpression = definitions[i].condition;
        def.keyType = keyTypeOf(plan.key.type());
        def.keyLength = keyLengthOf(plan.key, definitions[i].name);
        def.descending = definitions[i].descending;
        plan.keys.emplace(def.keyLength);
    }
    std::string key;
    // A single pass over the records feeds every tag's key list.
    scan([&](uint32_t recno, const unsigned char* record) {
        const RecordView view{record, recno, memos};
        for (std::size_t i = 0; i < plans.size(); ++i) {
            Plan& plan = plans[i];
            if (plan.condition.valid() && !plan.condition.evalLogical(view)) continue;
            computeKey(plan.key, defs[i].keyType, defs[i].keyLength, view, key);
            plan.keys->add(key, recno);
        }
    });
    // Sorting and packing dominate: the cores take the tags in file order
    // while this thread writes each one out as soon as it is packed.
    std::vector<CdxLeafLevel> leaves(plans.size());
    std::vector<std::promise<void>> packed(plans.size());
    std::atomic<std::size_t> nextToPack{0};
    std::atomic<bool> stop{false};
    // The worker count is at least 1 and at most 8. Example: 3 tags on 16 cores gives 3 workers.
    // With no tags, or when hardware_concurrency() reports 0, it gives 1, and that worker finds no
    // index and exits at once.
    const unsigned workers =
        std::max(1u, std::min<unsigned>({std::thread::hardware_concurrency(), 8, static_cast<unsigned>(plans.size())}));
    std::vector<std::jthread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            while (!stop) {
                // Indices are handed out in ascending order, so the tags the writer needs first
                // are started first.
                const std::size_t i = nextToPack++;
                if (i >= plans.size()) break;
                try {
                    plans[i].keys->sort();
                    leaves[i] = packCdxLeaves(cdxFillerByte(defs[i].keyType), *plans[i].keys);
                    plans[i].keys.reset();  // its memory goes to the tags still to come
                    packed[i].set_value();
                } catch (...) {
                    // A packing failure is stored in the promise and rethrown on the writing
                    // thread by ready[i].get().
                    packed[i].set_exception(std::current_exception());
                }
            }
        });
    // The guard runs on every exit, including a throw from createPacked. Because it is declared
    // after leaves, plans and packed, it is destroyed before them, so the workers are stopped and
    // joined while those still exist.
    struct StopWorkers {
        std::atomic<bool>& stop;
        std::vector<std::jthread>& threads;
        ~StopWorkers() {
            stop = true;
            threads.clear();  // joins: what they work on must outlive them
        }
    } stopWorkers{stop, threads};
    std::vector<std::future<void>> ready;
    for (auto& promise : packed) ready.push_back(promise.get_future());
    auto cdx = CdxFile::createPacked(
        std::move(file), defs,
        [&](std::size_t i) -> CdxLeafLevel& {
            if (i > 0) leaves[i - 1] = CdxLeafLevel();  // written
            ready[i].get();
            return leaves[i];
        },
        codec);
    std::unique_ptr<TableIndex> index(new TableIndex(std::move(cdx), fields, codePage, codec));
    index->compileTags();
    index->counter_ = index->cdx_->changeCounter();
    return index;
}

// The new tag's keys are gathered and sorted on this thread, and every tag is then recompiled
// against the file's new tag list. noteOwnWrites() keeps catchUp() from taking this change for
// another writer's.
void TableIndex::addTag(const IndexTagDefinition& definition, const RecordScan& scan, const MemoSource* memos) {
    Expression key = Expression::compile(definition.expression, fields_, codePage_);
    Expression condition;
    if (!definition.condition.empty()) condition = Expression::compileFilter(definition.condition, fields_, codePage_);
    CdxTagDef def;
    def.name = definition.name;
    def.keyExpression = definition.expression;
    def.forExpression = definition.condition;
    def.keyType = keyTypeOf(key.type());
    def.keyLength = keyLengthOf(key, definition.name);
    def.descending = definition.descending;
    FlatKeys keys(def.keyLength);
    std::string k;
    scan([&](uint32_t recno, const unsigned char* record) {
        const RecordView view{record, recno, memos};
        if (condition.valid() && !condition.evalLogical(view)) return;
        computeKey(key, def.keyType, def.keyLength, view, k);
        keys.add(k, recno);
    });
    keys.sort();
    cdx_->addTag(def, keys);
    compileTags();
    noteOwnWrites();
}

// Definitions come out in the file's tag order; rebuildInPlace() uses them to build the
// replacement index.
std::vector<IndexTagDefinition> TableIndex::tagDefinitions() const {
    std::vector<IndexTagDefinition> out;
    for (const Tag& tag : tags_)
        out.push_back({tag.cdx->name(), tag.cdx->keyExpression(), tag.cdx->descending(), tag.cdx->forExpression()});
    return out;
}

// Each tag is first checked for structure, then its expected keys are rebuilt from the records and
// compared against the stored entries. Reports are capped per tag: 13 problems give 10 lines plus
// "3 more problems".
std::vector<std::string> TableIndex::verify(const RecordScan& scan, const MemoSource* memos) {
    constexpr std::size_t kLinesPerTag = 10;
    std::vector<std::string> problems;
    for (Tag& tag : tags_) {
        const std::string label = "tag " + tag.cdx->name() + ": ";
        if (!tag.key.valid()) {
            problems.push_back(label + tag.problem);
            continue;
        }
        try {
            tag.cdx->verify();
        } catch (const Error& e) {
            problems.push_back(label + e.what());
            continue;
        }
        FlatKeys expected(tag.cdx->keyLength());
        std::string k;
        scan([&](uint32_t recno, const unsigned char* record) {
            if (keyOf(tag, RecordView{record, recno, memos}, k)) expected.add(k, recno);
        });
        expected.sort();
        // Both sides are in (key, record) order: walk them together.
        std::size_t lines = 0, i = 0;
        auto report = [&](const std::string& line) {
            if (lines++ < kLinesPerTag) problems.push_back(label + line);
        };
        CdxTag::Position pos;
        for (bool ok = tag.cdx->first(pos); ok || i < expected.size();) {
            const std::string_view key = ok ? pos.leaf->key(pos.index) : std::string_view();
            const uint32_t recno = ok ? pos.leaf->recnos[pos.index] : 0;
            // When the stored entries run out, order is -1 and the remaining expected keys are
            // reported missing. When the expected keys run out, order is 1 and the remaining
            // entries are reported as not matching. Equal keys are ordered by record number.
            int order = !ok ? -1 : i == expected.size() ? 1 : expected.key(i).compare(key);
            if (order == 0) order = expected.recno(i) < recno ? -1 : expected.recno(i) > recno ? 1 : 0;
            if (order == 0) {
                ++i;
                ok = tag.cdx->next(pos);
            } else if (order < 0) {
                report("record " + std::to_string(expected.recno(i)) + " is missing");
                ++i;
            } else {
                report("an entry for record " + std::to_string(recno) + " does not match the record");
                ok = tag.cdx->next(pos);
            }
        }
        if (lines > kLinesPerTag) problems.push_back(label + std::to_string(lines - kLinesPerTag) + " more problems");
    }
    return problems;
}

// A half-written mark outranks the counter comparison. On a changed counter the cached pages are
// dropped, and tags are recompiled only when their count differs.
TableIndex::DiskState TableIndex::catchUp() {
    const auto disk = cdx_->headerOnDisk();
    // Under the lock nobody is writing: a mark on disk is a writer that died.
    if (disk.halfWritten) return DiskState::HalfWritten;
    if (disk.counter == counter_) return DiskState::Unchanged;
    cdx_->invalidate();
    // A tag added by someone else (an exclusive user) needs its key compiled.
    if (cdx_->tags().size() != tags_.size()) compileTags();
    counter_ = disk.counter;
    return DiskState::Changed;
}

// Adopting the file's own change counter keeps this instance's writes from reading as foreign
// changes in catchUp().
void TableIndex::noteOwnWrites() { counter_ = cdx_->ownChangeCounter(); }

}  // namespace vv::db
