// Grammar, loosest binding first:
//   or       := and { .OR. and }
//   and      := not { .AND. not }
//   not      := ( .NOT. | ! ) not | relation
//   relation := sum { ( = == <> # != < <= > >= $ ) sum }
//   sum      := product { ( + | - ) product }
//   product  := sign { ( * | / | % ) sign }
//   sign     := ( - | + ) sign | primary
//   primary  := number | text | date | .T. | .F. | field | name ( [or {, or}] ) | ( or )
#include "db/expr_parser.h"

#include <charconv>

#include "db/error.h"
#include "db/expr_lexer.h"

namespace vv::db::expr {
namespace {

// Builds the " at position N" suffix that every parser error message shares, so a message reads
// like "Unexpected \")\" at position 7".
std::string at(std::size_t position) { return " at position " + std::to_string(position); }

// Only the bytes a to z are raised (c - 32). Every other byte, including code-page or UTF-8 bytes
// above 127, is kept, so names compare case-insensitively only in their ASCII letters.
std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// Tree depth allowed; more than the parser's nesting so that long flat
// chains such as a+b+c+... still fit.
constexpr int kMaxTreeDepth = 5 * kMaxDepth;

// Recursive-descent parser with one token of lookahead in tok_. Each parseX handles one grammar
// level and leaves tok_ on the first token it cannot use. Binary operators loop instead of
// recursing, so a+b+c builds ((a+b)+c). Two separate limits apply: nesting_ bounds the recursion,
// and checked() bounds the depth of the built tree.
class Parser {
public:
    // Reads the first token at once, so that run() and every parse function can look at tok_
    // without reading ahead themselves.
    Parser(std::string_view text, const FieldList& fields, const CodePage& codePage)
        : lexer_(text), fields_(fields), codePage_(codePage) {
        advance();
    }

    // The whole text must be one or-expression that ends exactly at End. A leftover token, such as
    // the second ")" in "(a))", becomes an "Unexpected" error at that token's position.
    Parsed run() {
        // An empty text gets its own message at position 0, instead of the general "ends where a
        // value should follow" from parsePrimary.
        if (tok_.kind == Tok::End) throw ExpressionError("The expression is empty", 0);
        NodePtr root = parseOr();
        if (tok_.kind != Tok::End)
            throw ExpressionError("Unexpected \"" + std::string(tok_.spelling) + "\"" + at(tok_.position),
                                  tok_.position);
        return {std::move(root), std::move(names_)};
    }

private:
    // Counts open parentheses, calls and signs, so hostile input cannot run
    // the parser out of stack.
    class Nesting {
    public:
        // Raises nesting_ on entry and throws once it passes kMaxDepth. The destructor lowers it
        // again when the guarded parse function returns or unwinds, so the count follows the
        // recursion on the stack.
        Nesting(Parser& p, std::size_t position) : p_(p) {
            if (++p_.nesting_ > kMaxDepth)
                throw ExpressionError(
                    "The expression is nested more than " + std::to_string(kMaxDepth) + " levels deep" + at(position),
                    position);
        }
        ~Nesting() { --p_.nesting_; }
        // Copying is deleted because a copy would decrement nesting_ a second time.
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& p_;
    };

    // The previous token is overwritten, which is why every caller copies tok_ into a local Token
    // before calling this.
    void advance() { tok_ = lexer_.next(); }

    // Catches depth that Nesting does not count. Flat chains such as a+b+c+... never recurse in
    // the parser, but each operator makes the left-leaning tree one level deeper, so only this
    // check limits them.
    NodePtr checked(NodePtr node, std::size_t position) {
        if (node->depth() > kMaxTreeDepth)
            throw ExpressionError(
                "The expression is nested more than " + std::to_string(kMaxTreeDepth) + " levels deep" + at(position),
                position);
        return node;
    }

    // Passes the operator's spelling and position to makeBinary, so a type error it reports points
    // at the operator rather than at an operand.
    NodePtr binary(BinaryOp op, NodePtr left, NodePtr right, const Token& opToken) {
        return checked(makeBinary(op, opToken.spelling, std::move(left), std::move(right), opToken.position),
                       opToken.position);
    }

    // Loosest level. The loop builds left-associative trees: "a .OR. b .OR. c" becomes Or(Or(a,
    // b), c).
    NodePtr parseOr() {
        NodePtr left = parseAnd();
        while (tok_.kind == Tok::Or) {
            // The copy is needed because advance() and the right operand's parse both move tok_
            // past the operator.
            const Token op = tok_;
            advance();
            left = binary(BinaryOp::Or, std::move(left), parseAnd(), op);
        }
        return left;
    }

    // Binds tighter than .OR., so "a .OR. b .AND. c" groups as a .OR. (b .AND. c).
    NodePtr parseAnd() {
        NodePtr left = parseNot();
        while (tok_.kind == Tok::And) {
            const Token op = tok_;
            advance();
            left = binary(BinaryOp::And, std::move(left), parseNot(), op);
        }
        return left;
    }

    // The operand is parsed at the not level, so ".NOT. a = b" negates (a = b), and ".NOT. .NOT.
    // x" nests two Not nodes. Each level takes a Nesting guard, so a long run of .NOT. stops at
    // kMaxDepth.
    NodePtr parseNot() {
        if (tok_.kind != Tok::Not) return parseRelation();
        const Token op = tok_;
        Nesting nesting(*this, op.position);
        advance();
        return checked(makeNot(parseNot(), op.position, op.position), op.position);
    }

    // Maps a relational token to its BinaryOp through the out-parameter ("$" becomes Contains). It
    // returns false for any other token, which ends parseRelation's loop.
    static bool relation(Tok kind, BinaryOp& op) {
        switch (kind) {
            case Tok::Equal: op = BinaryOp::Equal; return true;
            case Tok::ExactEqual: op = BinaryOp::ExactEqual; return true;
            case Tok::NotEqual: op = BinaryOp::NotEqual; return true;
            case Tok::Less: op = BinaryOp::Less; return true;
            case Tok::LessEqual: op = BinaryOp::LessEqual; return true;
            case Tok::Greater: op = BinaryOp::Greater; return true;
            case Tok::GreaterEqual: op = BinaryOp::GreaterEqual; return true;
            case Tok::Dollar: op = BinaryOp::Contains; return true;
            default: return false;
        }
    }

    // Relations also loop, so "a < b < c" is parsed as (a < b) < c; makeBinary's type rules decide
    // whether that is accepted.
    NodePtr parseRelation() {
        NodePtr left = parseSum();
        // Left unset on purpose: relation() assigns it every time it returns true, and that is the
        // only case in which it is read.
        BinaryOp op;
        while (relation(tok_.kind, op)) {
            const Token opToken = tok_;
            advance();
            left = binary(op, std::move(left), parseSum(), opToken);
        }
        return left;
    }

    // A "-" that follows another operator never reaches this loop, because parseProduct →
    // parseSign takes it as a sign: "a - -b" gives Subtract(a, Negate(b)).
    NodePtr parseSum() {
        NodePtr left = parseProduct();
        while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
            const Token op = tok_;
            advance();
            left =
                binary(op.kind == Tok::Plus ? BinaryOp::Add : BinaryOp::Subtract, std::move(left), parseProduct(), op);
        }
        return left;
    }

    // Operands come from parseSign, so "-a * b" is (-a) * b, and "%" maps to Modulo.
    NodePtr parseProduct() {
        NodePtr left = parseSign();
        while (tok_.kind == Tok::Star || tok_.kind == Tok::Slash || tok_.kind == Tok::Percent) {
            const Token op = tok_;
            advance();
            const BinaryOp kind = op.kind == Tok::Star    ? BinaryOp::Multiply
                                  : op.kind == Tok::Slash ? BinaryOp::Divide
                                                          : BinaryOp::Modulo;
            left = binary(kind, std::move(left), parseSign(), op);
        }
        return left;
    }

    // A unary plus adds no node: "+x" returns x itself, but only after checking that x is numeric.
    // A minus builds a Negate node, whose type check belongs to makeNegate.
    NodePtr parseSign() {
        if (tok_.kind != Tok::Minus && tok_.kind != Tok::Plus) return parsePrimary();
        const Token op = tok_;
        Nesting nesting(*this, op.position);
        advance();
        // Recursing here makes "--5" Negate(Negate(5)) and "+-5" plain Negate(5).
        NodePtr operand = parseSign();
        if (op.kind == Tok::Plus) {
            if (operand->type() != ValueType::Numeric)
                throw ExpressionError("A sign needs a numeric value, not a " + std::string(typeName(operand->type())) +
                                          " value" + at(op.position),
                                      op.position);
            return operand;
        }
        return checked(makeNegate(std::move(operand), op.position, op.position), op.position);
    }

    // `after` is placed between the fixed text and the position, e.g. Missing ")" to match the "("
    // at position 3, at position 9. Callers pass c_str() of a temporary string, which lives until
    // the end of their full expression and so outlives this call.
    void expectClose(const char* after) {
        if (tok_.kind != Tok::RightParen)
            throw ExpressionError(std::string("Missing \")\" ") + after + at(tok_.position), tok_.position);
        advance();
    }

    // The token is copied because most cases call advance() before they use its spelling or
    // position.
    NodePtr parsePrimary() {
        const Token t = tok_;
        switch (t.kind) {
            case Tok::Number: {
                advance();
                double v = 0;
                // The conversion must succeed and consume the whole spelling. An overflow and any
                // unconsumed character both produce the same "out of range" message.
                const auto r = std::from_chars(t.spelling.data(), t.spelling.data() + t.spelling.size(), v);
                if (r.ec != std::errc() || r.ptr != t.spelling.data() + t.spelling.size())
                    throw ExpressionError("The number " + std::string(t.spelling) + " is out of range" + at(t.position),
                                          t.position);
                return makeNumberLiteral(v, t.position);
            }
            case Tok::Text: {
                advance();
                try {
                    // Text literals are converted to the table's code page once, at compile time.
                    // A failed conversion is rethrown as an ExpressionError that carries the
                    // literal's position.
                    return makeTextLiteral(codePage_.fromUtf8(t.body), t.position);
                } catch (const Error& e) {
                    throw ExpressionError("The text at position " + std::to_string(t.position) +
                                              " cannot be used with this table: " + e.what(),
                                          t.position);
                }
            }
            case Tok::DateLiteral: advance(); return makeDateLiteral(dateLiteral(t), t.position);
            case Tok::True: advance(); return makeLogicalLiteral(true, t.position);
            case Tok::False: advance(); return makeLogicalLiteral(false, t.position);
            // Parentheses add no node; the inner tree itself is returned, so "(a)" and a compile
            // alike.
            case Tok::LeftParen: {
                Nesting nesting(*this, t.position);
                advance();
                NodePtr inner = parseOr();
                expectClose(("to match the \"(\" at position " + std::to_string(t.position) + ",").c_str());
                return inner;
            }
            // One token after the name decides: a following "(" makes it a function call, anything
            // else a field reference.
            case Tok::Identifier: advance(); return tok_.kind == Tok::LeftParen ? call(t) : field(t);
            // A separate message for a text that stops right after an operator, such as "a +".
            case Tok::End:
                throw ExpressionError("The expression ends where a value should follow" + at(t.position), t.position);
            default:
                throw ExpressionError(
                    "Expected a value" + at(t.position) + ", found \"" + std::string(t.spelling) + "\"", t.position);
        }
    }

    // Entered with tok_ on "(". "F()" yields no arguments. Each argument is a full or-expression,
    // and makeFunction checks the count and types under the upper-cased name.
    NodePtr call(const Token& name) {
        Nesting nesting(*this, name.position);
        advance();  // "("
        const std::string upper = upperAscii(name.spelling);
        std::vector<NodePtr> args;
        if (tok_.kind != Tok::RightParen) {
            args.push_back(parseOr());
            while (tok_.kind == Tok::Comma) {
                advance();
                args.push_back(parseOr());
            }
        }
        expectClose(("after the arguments of " + upper + "(),").c_str());
        return checked(makeFunction(upper, std::move(args), name.position, codePage_), name.position);
    }

    // The first field whose name matches in upper case wins. Its name is added to names_ only on
    // first appearance, so "A+B+A" records A, B. A name with no match throws with its upper-cased
    // spelling.
    NodePtr field(const Token& name) {
        const std::string upper = upperAscii(name.spelling);
        for (const FieldDef& f : fields_) {
            if (upperAscii(f.name) != upper) continue;
            bool seen = false;
            for (const auto& n : names_) seen = seen || n == upper;
            if (!seen) names_.push_back(upper);
            return makeField(f, name.position);
        }
        throw ExpressionError("Unknown field \"" + upper + "\"" + at(name.position), name.position);
    }

    // {^yyyy-mm-dd}, {MM/DD/yy} (century window), {} for the empty date.
    int32_t dateLiteral(const Token& t) {
        // Blanks around the body are dropped, so "{ }" is also the empty date and a padded "{ ^...
        // }" is still read.
        std::string_view body = t.body;
        while (!body.empty() && body.front() == ' ') body.remove_prefix(1);
        while (!body.empty() && body.back() == ' ') body.remove_suffix(1);
        // Builds the general "is not a date" error; it is used as throw bad().
        auto bad = [&]() -> ExpressionError {
            return ExpressionError(std::string(t.spelling) + " is not a date" + at(t.position), t.position);
        };
        // 0 is the value returned for the empty date.
        if (body.empty()) return 0;
        // A body without the leading '^' is handed to Date::fromDisplay.
        if (body.front() != '^') {
            const auto d = Date::fromDisplay(body);
            if (!d) throw bad();
            return d->julian();
        }
        body.remove_prefix(1);
        int parts[3] = {0, 0, 0};
        std::size_t i = 0;
        // Reads year, month and day as digit runs, each stopped after 4 digits. Every part needs
        // at least one digit, month and day at most two. The first two parts must each be followed
        // by '-', '/' or '.', and the separators may differ.
        for (int k = 0; k < 3; ++k) {
            const std::size_t start = i;
            while (i < body.size() && body[i] >= '0' && body[i] <= '9' && i - start < 4)
                parts[k] = parts[k] * 10 + (body[i++] - '0');
            // A five-digit year fails here or at the next check: the run stops after 4 digits, and
            // the fifth digit is then found where a separator is required.
            if (i == start || (k > 0 && i - start > 2)) throw bad();
            if (k < 2) {
                if (i >= body.size() || (body[i] != '-' && body[i] != '/' && body[i] != '.')) throw bad();
                ++i;
            }
        }
        // A time part after the day gets its own message instead of the general "is not a date".
        if (i < body.size() && (body[i] == ' ' || body[i] == 'T' || body[i] == 't'))
            throw ExpressionError("Date-time literals are not supported: " + std::string(t.spelling) + at(t.position),
                                  t.position);
        // Any other byte left after the day yields nullopt. Otherwise tryYmd decides whether the
        // three numbers form a real date.
        const auto d = i == body.size() ? Date::tryYmd(parts[0], parts[1], parts[2]) : std::nullopt;
        if (!d) throw bad();
        return d->julian();
    }

    Lexer lexer_;
    // Held by reference: the field list and code page must stay alive while the Parser runs;
    // parse() keeps the whole Parser inside one call.
    const FieldList& fields_;
    const CodePage& codePage_;
    Token tok_;
    // Current number of active Nesting guards.
    int nesting_ = 0;
    // Upper-case field names in the order they first appear, without duplicates; moved out by
    // run().
    std::vector<std::string> names_;
};

}  // namespace

// A fresh Parser for each call, so no state from one parse reaches the next.
Parsed parse(std::string_view text, const FieldList& fields, const CodePage& codePage) {
    return Parser(text, fields, codePage).run();
}

}  // namespace vv::db::expr
