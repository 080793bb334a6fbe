/*
 * Implements the per-evaluation scratch arena, the four literal node kinds and the base evaluators
 * that throw on a type mismatch. It also implements fold(), which replaces a constant subtree by a
 * literal by evaluating it once against an empty record. Each literal overrides only the evaluator
 * of its own type plus isLiteral(), which fold() and the comparison builder test. Scratch serves
 * each request from its inline buffer when it fits, otherwise from heap blocks it owns, and all of
 * them are freed with the Scratch.
 */
#include "db/expr_node.h"

#include <cstring>

#include "db/error.h"

namespace vv::db::expr {

// The test is written as n > max - total_ so it cannot overflow, since total_ never exceeds the
// max. Inline requests count toward the limit too.
char* Scratch::allocate(std::size_t n, std::size_t position) {
    if (n > kMaxScratchBytes - total_)
        throw ExpressionError("The text built at position " + std::to_string(position) + " needs more than 16 MB",
                              position);
    total_ += n;
    // Each request tries the inline buffer first. After one large request goes to the heap, later
    // small ones can still fill the rest of the buffer.
    if (n <= kInlineBytes - inlineUsed_) {
        char* p = inline_ + inlineUsed_;
        inlineUsed_ += n;
        return p;
    }
    auto& blocks = heap().blocks;
    blocks.push_back(std::make_unique<char[]>(n == 0 ? 1 : n));
    return blocks.back().get();
}

std::string_view Scratch::keep(std::string&& text) {
    auto& kept = heap().kept;
    // Each text sits behind its own unique_ptr, so growing the vector moves only pointers. The
    // returned view stays valid until the Scratch ends.
    kept.push_back(std::make_unique<std::string>(std::move(text)));
    return *kept.back();
}

Scratch::Heap& Scratch::heap() {
    if (!heap_) heap_ = std::make_unique<Heap>();
    return *heap_;
}

namespace {

// Example message: "Internal error: a numeric node was asked for a character value".
[[noreturn]] void wrongCall(const Node& node, const char* wanted) {
    // The compiler checks types, so reaching this is a bug in this file set.
    throw Error(ErrorKind::InvalidState, std::string("Internal error: a ") + typeName(node.type()) +
                                             " node was asked for a " + wanted + " value");
}

class TextLiteral final : public Node {
public:
    TextLiteral(std::string bytes, std::size_t position)
        : Node(ValueType::Character, position), bytes_(std::move(bytes)) {
        // The width equals the byte count, e.g. 'ABC' gives 3, which TextJoin adds into its own
        // fixed width.
        setFixedWidth(static_cast<int>(bytes_.size()));
    }
    std::string_view text(EvalContext&) const override { return bytes_; }
    bool isLiteral() const override { return true; }

private:
    std::string bytes_;
};

class NumberLiteral final : public Node {
public:
    NumberLiteral(double value, std::size_t position) : Node(ValueType::Numeric, position), value_(value) {}
    double number(EvalContext&) const override { return value_; }
    bool isLiteral() const override { return true; }

private:
    double value_;
};

class DateLiteral final : public Node {
public:
    DateLiteral(int32_t julian, std::size_t position) : Node(ValueType::Date, position), julian_(julian) {}
    int32_t date(EvalContext&) const override { return julian_; }
    bool isLiteral() const override { return true; }

private:
    int32_t julian_;
};

class LogicalLiteral final : public Node {
public:
    LogicalLiteral(bool value, std::size_t position) : Node(ValueType::Logical, position), value_(value) {}
    bool logical(EvalContext&) const override { return value_; }
    bool isLiteral() const override { return true; }

private:
    bool value_;
};

}  // namespace

// The base class answers every type by throwing, so each node kind overrides just the evaluator
// for the type it was constructed with.
bool Node::logical(EvalContext&) const { wrongCall(*this, "logical"); }
double Node::number(EvalContext&) const { wrongCall(*this, "numeric"); }
int32_t Node::date(EvalContext&) const { wrongCall(*this, "date"); }
std::string_view Node::text(EvalContext&) const { wrongCall(*this, "character"); }

const char* typeName(ValueType type) {
    switch (type) {
        case ValueType::Character: return "character";
        case ValueType::Numeric: return "numeric";
        case ValueType::Date: return "date";
        case ValueType::Logical: return "logical";
    }
    return "unknown";
}

NodePtr makeTextLiteral(std::string bytes, std::size_t position) {
    return std::make_unique<TextLiteral>(std::move(bytes), position);
}
NodePtr makeNumberLiteral(double value, std::size_t position) {
    return std::make_unique<NumberLiteral>(value, position);
}
NodePtr makeDateLiteral(int32_t julian, std::size_t position) {
    return std::make_unique<DateLiteral>(julian, position);
}
NodePtr makeLogicalLiteral(bool value, std::size_t position) {
    return std::make_unique<LogicalLiteral>(value, position);
}

NodePtr fold(NodePtr node) {
    // Non-constant nodes, existing literals and already refused nodes come back unchanged, so a
    // literal is never rebuilt.
    if (!node->constant() || node->isLiteral() || node->foldRefused()) return node;
    // Constant subtrees never look at the record.
    const RecordView none;
    EvalContext ctx(none);
    // The position is read before the node is released, so the literal keeps the subexpression's
    // start.
    const std::size_t at = node->position();
    switch (node->type()) {
        case ValueType::Character: {
            // A huge constant text stays a node: folding a long chain of them
            // step by step would copy the growing text once per step.
            const std::string_view value = node->text(ctx);
            // Example: a 70000-byte constant text exceeds the 65536-byte limit, so it is flagged
            // and returned. When TextJoin later appends to that same node, fold() sees the flag
            // and does not evaluate it again.
            if (value.size() > kMaxFoldedText) {
                node->refuseFold();
                return node;
            }
            // The copy must be made here, while ctx and node still exist, because the view may
            // point into ctx's scratch or into the node.
            return makeTextLiteral(std::string(value), at);
        }
        case ValueType::Numeric: return makeNumberLiteral(node->number(ctx), at);
        case ValueType::Date: return makeDateLiteral(node->date(ctx), at);
        case ValueType::Logical: return makeLogicalLiteral(node->logical(ctx), at);
    }
    return node;
}

}  // namespace vv::db::expr
