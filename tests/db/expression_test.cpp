/*
 * Compiles filter and key expressions against the fixture's fields and record and checks what they
 * return. The fixture helpers `logical`, `text`, `number` and `date` compile an expression and
 * evaluate it with a given result type. `setText` and `putRaw` rewrite stored field bytes between
 * evaluations. Several tests check that faster paths give the same answer as the general path,
 * reached through "+ 0" or LEFT: literal folding, comparisons on stored bytes, and chains
 * evaluated without stopping early. Other tests cover code page conversion of literals,
 * short-circuit evaluation, result widths and the field names an expression uses.
 */
#include "db/expression.h"

#include <gtest/gtest.h>

#include "expr_fixture.h"

namespace vv::db::test {
namespace {

using ExpressionEval = ExpressionFixture;

// The text comparison rules, each case checked three ways: between two
// literals (folded while compiling), with a computed left side against a
// literal, and with a literal against a computed right side.
TEST_F(ExpressionEval, TextComparisonRules) {
    // One row is checked three ways by the loop below, so each row yields three expectations that
    // must all agree with `expected`.
    struct Case {
        const char* left;
        const char* op;
        const char* right;
        bool expected;
    };
    // Worked example of the ordering rule: "CARTER" <= "C" holds because the left side is cut to
    // one byte, "C", which equals the right side. In "ab" = "ab " the right side is three bytes
    // long and the left runs out first, so the result is false.
    const Case cases[] = {
        // "=" compares over the right side's length; trailing blanks on the right count.
        {"abc", "=", "abc", true},
        {"ab", "=", "abc", false},
        {"abc", "=", "ab", true},
        {"abc", "=", "ab ", false},
        {"ab", "=", "ab ", false},
        {"ab ", "=", "ab", true},
        {"", "=", "ab", false},
        {"ab", "=", "", true},
        {"", "=", "", true},
        {"", "=", "   ", false},
        {"ABC", "=", "abc", false},
        // "==" ignores only blank padding.
        {"ab ", "==", "ab", true},
        {"ab", "==", "ab ", true},
        {"abc", "==", "ab", false},
        {"ab", "==", "abc", false},
        {"", "==", "   ", true},
        {"a", "==", "A", false},
        // "<>", "#" and "!=" are the opposite of "=".
        {"ABC", "<>", "AB", false},
        {"AB", "<>", "ABC", true},
        {"ab", "#", "ab ", true},
        {"x", "!=", "", false},
        {"x", "#", "y", true},
        // Ordering cuts the left side to the right side's length; a left side
        // that runs out first sorts before.
        {"AB", "<", "ABC", true},
        {"ab", "<", "ab ", true},
        {"ABC", "<", "AB", false},
        {"ABD", "<", "ABC", false},
        {"CARTER", "<=", "C", true},
        {"B", "<=", "C", true},
        {"D", "<=", "C", false},
        {"ABD", ">", "ABC", true},
        {"ABC", ">", "AB", false},
        {"AB", ">=", "ABC", false},
        {"19990301", ">=", "19990301", true},
        {"20000101", ">=", "19990301", true},
        {"        ", ">=", "19990301", false},
        {"é", ">", "z", true},  // bytes compare unsigned: 0xE9 > 'z'
        // "$": left contained in right; an empty left side is in nothing.
        {"ab", "$", "xabc", true},
        {"", "$", "abc", false},
        {"abd", "$", "abc", false},
        {"ABC", "$", "abc", false},
    };
    for (const auto& c : cases) {
        // Copies to std::string so the expression texts can be built with `+`. No case text
        // contains a single quote, which would end the quoted literal early.
        const std::string l = c.left, r = c.right, op = c.op;
        const std::string literals = "'" + l + "' " + op + " '" + r + "'";
        EXPECT_EQ(logical(literals), c.expected) << literals;

        // Left computed: NAME holds the left text, cut back to its exact length.
        setText("NAME", l);
        // The length comes from the code page form, not the UTF-8 bytes. "é" is two UTF-8 bytes
        // but one byte in the table (see LiteralsAreConvertedToTheTablesCodePage), so LEFT cuts
        // NAME back to exactly the stored left text.
        const std::string leftLength = std::to_string(cp_.fromUtf8(l).size());
        // NAME is 10 wide and every left text here fits, so LEFT returns exactly that text without
        // padding. An empty left text becomes LEFT(name, 0), which is ''.
        const std::string computedLeft = "LEFT(name, " + leftLength + ") " + op + " '" + r + "'";
        EXPECT_EQ(logical(computedLeft), c.expected) << computedLeft;

        // Mirrors the left case. CITY is 12 wide (see LOWER(city) in TextResults), which holds
        // every right text here.
        setText("CITY", r);
        const std::string rightLength = std::to_string(cp_.fromUtf8(r).size());
        const std::string computedRight = "'" + l + "' " + op + " LEFT(city, " + rightLength + ")";
        EXPECT_EQ(logical(computedRight), c.expected) << computedRight;
    }
}

// NAME holds "Smith     " (10 bytes) and SALES_ID holds "ABC" (3 bytes). 'Smith     ' with five
// blanks spans the field's 10 bytes and matches. With six blanks the literal is 11 bytes long, the
// field runs out first and the test fails. 'ABCD' fails on SALES_ID the same way.
TEST_F(ExpressionEval, FieldEqualsShorterLiteralAsPrefix) {
    for (const char* filter : {"name = 'Smith'", "name = 'Sm'", "name = ''", "NAME = 'Smith     '", "sales_id = 'ABC'"})
        EXPECT_TRUE(logical(filter)) << filter;
    for (const char* filter : {"name = 'Smithers'", "name = 'smith'", "name = 'Smith      '", "sales_id = 'ABCD'"})
        EXPECT_FALSE(logical(filter)) << filter;
}

TEST_F(ExpressionEval, TextResults) {
    struct Case {
        const char* expression;
        const char* expected;
    };
    // Worked example of "-": 'a  ' - 'b ' gives "ab" followed by the three blanks moved to the
    // end. Subtracting 'c' then gives "abc   ". Two-digit years at 60 and above map to 19xx and
    // those below map to 20xx: {12/31/59} is 2059 and {01/01/60} is 1960. STR defaults to width 10
    // and rounds half away from zero on the decimal value, so -2.5 becomes -3 and 2.675 becomes
    // 2.68. A number too wide for its width prints as stars, and -0.001 prints without a minus
    // sign.
    const Case cases[] = {
        {"NAME", "Smith     "},
        {"name + sales_id", "Smith     ABC"},
        {"name - sales_id", "SmithABC     "},
        {"'a  ' - 'b ' - 'c'", "abc   "},
        {"'a ' - ' ' - 'b  ' + 'c ' - 'd'", "ab    cd "},
        {"name - ' ' - sales_id", "SmithABC      "},
        {"LEFT(PADL('', 70000) - 'z', 2)", "z "},  // too long to fold into a literal
        {"UPPER(name)", "SMITH     "},
        {"LOWER(city)", "montréal    "},
        {"UPPER(city)", "MONTRÉAL    "},
        {"UPPER('é€x')", "É€X"},
        {"DTOS(date)", "19990315"},
        {"DTOC(date)", "03/15/99"},
        {"DTOS(date + 20)", "19990404"},
        {"DTOS(CTOD('02/29/00'))", "20000229"},
        {"DTOS({03/01/24})", "20240301"},
        {"DTOS({12/31/59})", "20591231"},
        {"DTOS({01/01/60})", "19600101"},
        {"DTOS({^1960-01-31})", "19600131"},
        {"DTOS({})", "        "},
        {"DTOC({ })", "  /  /  "},
        {"DTOS(stamp)", "20240229"},
        {"TRIM(name) + '|'", "Smith|"},
        {"RTRIM(name) + '|'", "Smith|"},
        {"LTRIM('  x ') + '|'", "x |"},
        {"ALLTRIM('  x ') + '|'", "x|"},
        {"LEFT(name, 3)", "Smi"},
        {"LEFT(name, -1)", ""},
        {"LEFT(name, 99)", "Smith     "},
        {"RIGHT(TRIM(name), 2)", "th"},
        {"SUBSTR(name, 2, 3)", "mit"},
        {"SUBSTR(name, 4)", "th     "},
        {"SUBSTR(name, 0, 2)", ""},
        {"SUBSTR(name, 11)", ""},
        {"STR(amount)", "      1235"},
        {"STR(amount, 8, 2)", " 1234.50"},
        {"STR(2.675, 5, 2)", " 2.68"},
        {"STR(-2.5)", "        -3"},
        {"STR(123.456, 5, 2)", "123.5"},
        {"STR(9.995, 4, 2)", "10.0"},
        {"STR(123456, 5)", "*****"},
        {"STR(0.001, 5, 2)", " 0.00"},
        {"STR(-0.001, 6, 2)", "  0.00"},
        {"STR(0.05, 4, 1)", " 0.1"},
        {"STR(qty, 4)", " -42"},
        {"STR(1e20, 22)", " 100000000000000000000"},
        {"STR(1 / 3, 6, 4)", "0.3333"},
        {"PADL(sales_id, 5)", "  ABC"},
        {"PADR(sales_id, 5, '*')", "ABC**"},
        {"PADL('abcdef', 3)", "abc"},
        {"IIF(active, 'yes', 'no')", "yes"},
        {"IIF(!active, 'yes', 'no')", "no"},
        {"[it's] + \"'\" + '\"'", "it's'\""},
        {"notes", "memo #9"},
        {"'(' + notes + ')'", "(memo #9)"},
    };
    // The expression is streamed into each failure message so a failing row can be found among the
    // cases.
    for (const auto& c : cases) EXPECT_EQ(text(c.expression), c.expected) << c.expression;
}

TEST_F(ExpressionEval, NumberResults) {
    struct Case {
        const char* expression;
        double expected;
    };
    // "%" takes the sign of the divisor: -7 % 3 is 2 and 7 % -3 is -2. Division or modulus by zero
    // gives 0. VAL skips leading blanks and reads the longest leading number, so 'x1' gives 0. The
    // LEN row adds 100000 + 1 + 100000 = 200001; PADL leaves no trailing blanks, so "-" just joins
    // the two parts. A date minus a date gives days, and a date minus an empty date gives 0.
    const Case cases[] = {
        {"amount", 1234.5},
        {"qty", -42},
        {"price", 2.5},
        {"fee", 12.3456},
        {"amount * 2 + 1", 2470},
        {"-amount", -1234.5},
        {"- -3", 3},
        {"+4", 4},
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"10 / 4", 2.5},
        {"1 / 0", 0},
        {"7 % 3", 1},
        {"-7 % 3", 2},
        {"7 % -3", -2},
        {"5 % 0", 0},
        {"10 - 4 - 3", 3},
        {".5 + 12.", 12.5},
        {"VAL('  12.5abc')", 12.5},
        {"VAL('-3')", -3},
        {"VAL('x1')", 0},
        {"VAL('1e3')", 1000},
        {"VAL('+.25')", 0.25},
        {"LEN(PADL('x', 100000) - 'y' + PADR(name, 100000))", 200001},
        {"LEN(name)", 10},
        {"LEN(TRIM(name))", 5},
        {"LEN('')", 0},
        {"LEN(notes)", 7},
        {"YEAR(date)", 1999},
        {"MONTH(date)", 3},
        {"DAY(date)", 15},
        {"YEAR({})", 0},
        {"RECNO()", 7},
        {"IIF(.F., 1, 2)", 2},
        {"date - {^1999-03-01}", 14},
        {"{^2000-03-01} - {^2000-02-01}", 29},
        {"date - {}", 0},
    };
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so 1 / 3 style results need not be
    // bit-exact.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(number(c.expression), c.expected) << c.expression;
}

TEST_F(ExpressionEval, LogicalResultsAndPrecedence) {
    struct Case {
        const char* expression;
        bool expected;
    };
    // Logical literals accept .T./.F. and .Y./.N. in either case. EMPTY holds for blank text,
    // zero, an empty date and .F. Precedence example: "!1 = 2" is read as !(1 = 2), which is true,
    // because comparisons bind tighter than the negation.
    const Case cases[] = {
        {"active", true},
        {".NOT. active", false},
        {"!active", false},
        {"active = .T.", true},
        {"active <> .F.", true},
        {"active == .y.", true},
        {".N.", false},
        {".t. .and. .T.", true},
        {"qty < 0 .AND. price = 2.5", true},
        {".F. .OR. amount > 1000", true},
        {"amount >= 1234.5 .and. amount <= 1234.5", true},
        {"EMPTY(city)", false},
        {"EMPTY('  ')", true},
        {"EMPTY(0)", true},
        {"EMPTY({})", true},
        {"EMPTY(.F.)", true},
        {"EMPTY(notes)", false},
        {"DELETED()", false},
        {"date > {^1999-03-01}", true},
        {"date = CTOD('03/15/99')", true},
        {"date < {}", false},
        {"stamp = {^2024-02-29}", true},
        {"'mit' $ name", true},
        {"'#9' $ notes", true},
        {"dtos(date) >= '19990301' .and. sales_id = 'ABC'", true},
        {"dtos(date) >= '19990316' .and. sales_id = 'ABC'", false},
        {"'a' + 'b' = 'ab'", true},
        // .AND. binds tighter than .OR., .NOT. tighter than .AND., comparisons tighter than .NOT.
        {".T. .OR. .F. .AND. .F.", true},
        {".NOT. .F. .AND. .F.", false},
        {"!1 = 2", true},
        {"-2 * 3 = -6", true},
        {"1 + 1 = 2 .AND. 'x' $ 'xy'", true},
        {"(.T. .OR. .F.) .AND. .F.", false},
    };
    for (const auto& c : cases) EXPECT_EQ(logical(c.expression), c.expected) << c.expression;
}

TEST_F(ExpressionEval, DateResults) {
    // The fixture's DATE field holds 1999-03-15.
    const Date d = Date::fromYmd(1999, 3, 15);
    EXPECT_EQ(date("date"), d);
    EXPECT_EQ(date("date + 1"), d.addDays(1));
    // Date plus number is accepted in either order.
    EXPECT_EQ(date("1 + date"), d.addDays(1));
    // 15 days back from 15 March crosses into February, and 1999 is not a leap year, so the result
    // is the 28th.
    EXPECT_EQ(date("date - 15"), Date::fromYmd(1999, 2, 28));
    EXPECT_EQ(date("date + 0.6"), d.addDays(1));  // whole days, rounded
    EXPECT_EQ(date("stamp"), Date::fromYmd(2024, 2, 29));
    // Month 13 does not parse and yields the empty date rather than an error.
    EXPECT_EQ(date("CTOD('13/01/99')"), Date{});
    // Arithmetic on an empty date stays empty.
    EXPECT_EQ(date("{} + 5"), Date{});
    EXPECT_EQ(date("date + 1e9"), Date{});  // past the year 9999
    EXPECT_EQ(date("IIF(active, date, {})"), d);
    // `today` is taken between the two reads, so the clock may pass midnight once and the next day
    // is also accepted.
    const Date before = Date::today();
    const Date today = date("DATE()");
    EXPECT_TRUE(today == before || today == before.addDays(1));
}

TEST_F(ExpressionEval, BlankAndOddStoredValues) {
    // Blanks every field in the fixture's record buffer.
    for (const auto& f : fields_) field_codec::setBlank(f, rec());
    EXPECT_DOUBLE_EQ(number("amount"), 0);
    EXPECT_DOUBLE_EQ(number("qty"), 0);
    EXPECT_EQ(date("date"), Date{});
    EXPECT_EQ(text("DTOS(date)"), "        ");
    EXPECT_EQ(text("DTOC(date)"), "  /  /  ");
    EXPECT_EQ(text("notes"), "");
    for (const char* yes : {"EMPTY(date)", "EMPTY(amount)", "EMPTY(name)", "EMPTY(notes)", "name = ''", "!active"})
        EXPECT_TRUE(logical(yes)) << yes;
    // The blank name is all spaces, so its first byte ' ' differs from 'S'; `name = ''` above
    // holds because the right side is empty.
    EXPECT_FALSE(logical("name = 'S'"));

    // DTOS of a 'D' field reads the stored bytes; it must agree with the
    // date the field holds, also for damaged bytes.
    for (const char* stored : {"19990231", "00000000", "2024022x", "99991231", "00010101", "20000229", "19000229"}) {
        putRaw("DATE", stored);
        EXPECT_EQ(text("DTOS(date)"), text("DTOS(date + 0)")) << stored;
        EXPECT_EQ(logical("EMPTY(date)"), Date::fromDtos(stored).value_or(Date{}).isEmpty()) << stored;
    }

    // Numbers read fast must match the general reader.
    for (const char* stored : {"   1234.50", "      -0.5", "    1e3   ", "**********", "1234567890", "   +7     ",
                               "        1.", "        .5", "  - 3     ", "   12 34  "}) {
        putRaw("AMOUNT", stored);
        EXPECT_DOUBLE_EQ(number("amount"), field_codec::number(field("AMOUNT"), rec())) << stored;
    }
}

// Comparisons of a field or DTOS(field) with a short literal work on the
// stored bytes; they must answer exactly as the general text rules do
// (reached here through "+ 0" and LEFT, which are not plain fields).
TEST_F(ExpressionEval, StoredByteComparisonsAgreeWithTheGeneralRules) {
    // "==" is included so the exact comparison is covered on stored bytes too.
    const char* const ops[] = {"=", "<>", "<", "<=", ">", ">=", "=="};
    const char* const dates[] = {"19990315", "19990301", "20000101", "        ", "19990231", "0000000x"};
    // The literals are shorter than, equal to, empty, blank and longer than the 8-byte DTOS form,
    // so each length rule is reached.
    const char* const dateLiterals[] = {"19990301", "1999", "", "2", "        ", "19990315", "199903150"};
    // 6 stored dates × 7 ops × 7 literals gives 294 comparisons, each between the stored-byte path
    // and the converted-date path.
    for (const char* stored : dates) {
        putRaw("DATE", stored);
        for (const char* op : ops)
            for (const char* lit : dateLiterals) {
                const std::string tail = std::string(" ") + op + " '" + lit + "'";
                EXPECT_EQ(logical("DTOS(date)" + tail), logical("DTOS(date + 0)" + tail)) << stored << tail;
            }
    }
    // The string is split after "\xE9" because a hex escape keeps consuming hex digits: "\xE9AB"
    // would be read as one escape. The high byte checks that stored-byte ordering compares
    // unsigned.
    const char* const ids[] = {"ABC", "AB ", "ABD", "   ",
                               "\xE9"
                               "AB"};
    // 'é' is converted to the table's byte 0xE9, the same byte stored in the last id.
    const char* const idLiterals[] = {"ABC", "AB", "", "ABD", "A ", "ABCD", "é"};
    for (const char* stored : ids) {
        putRaw("SALES_ID", stored);
        for (const char* op : ops)
            for (const char* lit : idLiterals) {
                const std::string tail = std::string(" ") + op + " '" + lit + "'";
                // SALES_ID is 3 wide, so LEFT(sales_id, 3) has the same value but is not a plain
                // field and takes the general path.
                EXPECT_EQ(logical("sales_id" + tail), logical("LEFT(sales_id, 3)" + tail)) << stored << tail;
            }
    }
    // Chains of such tests are evaluated without stopping early; same answers.
    putRaw("DATE", "19990315");
    for (const char* id : {"ABC", "XYZ"})
        for (const char* active : {"T", "F"}) {
            putRaw("SALES_ID", id);
            putRaw("ACTIVE", active);
            for (const char* chain : {"dtos(date) >= '19990301' .and. sales_id = 'ABC' .and. active",
                                      "dtos(date) < '19990301' .or. sales_id = 'ABC' .or. active",
                                      "(sales_id = 'ABC' .or. active) .and. dtos(date) = '1999'"}) {
                // Only the first "sales_id" is replaced, and the 8 is its length; each chain names
                // it once, which is enough to move the chain off the fast path.
                std::string slow = chain;
                slow.replace(slow.find("sales_id"), 8, "LEFT(sales_id, 3)");
                EXPECT_EQ(logical(chain), logical(slow)) << id << active << " " << chain;
            }
        }
}

TEST_F(ExpressionEval, DeletedFlagAndRecordNumber) {
    // Byte 0 of the record is the deletion flag; '*' marks the record deleted and ' ' clears the
    // mark.
    rec()[0] = '*';
    recno_ = 12345;
    EXPECT_TRUE(logical("DELETED()"));
    EXPECT_TRUE(logical("deleted() .and. recno() > 12000"));
    // STR with width 6 prints 12345 right-aligned: " 12345".
    EXPECT_EQ(text("STR(RECNO(), 6)"), " 12345");
    rec()[0] = ' ';
    EXPECT_FALSE(logical("DELETED()"));
}

TEST_F(ExpressionEval, MemoTextComesFromTheMemoSource) {
    // Compiled once and evaluated three times. Between runs the NOTES bytes, a little-endian
    // 32-bit block number, are changed, so a memo read at compile time would give the wrong
    // answer. The calls check shows at least three fetches over the three evaluations.
    const Expression e = compile("'#9' $ notes .or. '#12' $ notes");
    EXPECT_TRUE(e.evalLogical(view()));
    writeLe32(rec() + field("NOTES").offset, 12);
    EXPECT_TRUE(e.evalLogical(view()));
    writeLe32(rec() + field("NOTES").offset, 3);
    EXPECT_FALSE(e.evalLogical(view()));
    EXPECT_GE(memos_.calls, 3);
    // Without a memo source memo fields read as empty text.
    const RecordView noMemos{record_.data(), 1, nullptr};
    EXPECT_EQ(compile("'<' + notes + '>'").evalText(noMemos), "<>");
}

TEST_F(ExpressionEval, LiteralsAreConvertedToTheTablesCodePage) {
    // The literal is stored in the fixture's code page, where é is 0xE9 and € is 0x80, so it
    // compares directly with stored text.
    EXPECT_EQ(compile("'é€'").evalText(view()), "\xE9\x80");
    EXPECT_TRUE(logical("city = 'Montréal'"));
    EXPECT_TRUE(logical("UPPER(city) = 'MONTRÉAL'"));
    EXPECT_TRUE(logical("'é' $ city"));

    const CodePage& dos = CodePage::forLanguageDriver(0x01);  // code page 437
    ASSERT_EQ(dos.number(), 437);
    // The same literal compiled for code page 437 becomes 0x82.
    EXPECT_EQ(Expression::compile("'é'", fields_, dos).evalText(view()), "\x82");
    try {
        Expression::compile("name = '€'", fields_, dos);
        FAIL() << "the euro sign is not in code page 437";
    } catch (const ExpressionError& e) {
        // 7 is the zero-based offset of the quote that opens the '€' literal in "name = '€'". The
        // message names the code page.
        EXPECT_EQ(e.position(), 7u);
        EXPECT_NE(std::string(e.what()).find("437"), std::string::npos) << e.what();
    }
}

TEST_F(ExpressionEval, ShortCircuitSkipsTheOtherSide) {
    // The right side would need more scratch memory than allowed.
    const Expression guarded = compile("qty > 0 .AND. LEN(PADL(name, 20000000)) > 0");
    // qty is -42, so the left side is false and the oversized right side is never evaluated.
    EXPECT_FALSE(guarded.evalLogical(view()));
    const Expression unguarded = compile("qty < 0 .AND. LEN(PADL(name, 20000000)) > 0");
    // Here the left side is true, so the right side runs and the scratch limit raises
    // ExpressionError.
    EXPECT_THROW(unguarded.evalLogical(view()), ExpressionError);
    // For .OR. a true left side decides the result and the right side is skipped.
    EXPECT_TRUE(compile("qty < 0 .OR. LEN(PADL(name, 20000000)) > 0").evalLogical(view()));
}

TEST(ExpressionNames, FieldNamesInOrderOfFirstAppearance) {
    FieldList fields;
    for (const char* n : {"SALES_ID", "TRACE_DATE", "C_LAST", "FILE_CODE"}) {
        FieldDef f;
        f.name = n;
        f.type = std::string_view(n) == "TRACE_DATE" ? FieldType::Date : FieldType::Character;
        f.width = 8;
        // Byte 0 is left for the deletion flag, so the fields sit at offsets 1, 9, 17 and 25, each
        // 8 wide.
        f.offset = static_cast<uint32_t>(1 + 8 * fields.size());
        fields.push_back(f);
    }
    const CodePage& cp = CodePage::windows1252();
    using Names = std::vector<std::string>;
    EXPECT_EQ(Expression::compile("UPPER(C_LAST)+FILE_CODE", fields, cp).fieldNames(), (Names{"C_LAST", "FILE_CODE"}));
    EXPECT_EQ(Expression::compile("SALES_ID+DTOS(TRACE_DATE)", fields, cp).fieldNames(),
              (Names{"SALES_ID", "TRACE_DATE"}));
    // Names are matched ignoring case, reported in their defined spelling and listed once, in
    // order of first appearance.
    EXPECT_EQ(Expression::compile("file_code = 'x' .and. c_last = 'y' .or. FILE_CODE = 'z'", fields, cp).fieldNames(),
              (Names{"FILE_CODE", "C_LAST"}));
    EXPECT_TRUE(Expression::compile("'x' = 'y'", fields, cp).fieldNames().empty());
}

// A width of 0 means the result length is not fixed: trimmed text, memos, IIF branches of
// different widths, or a LEFT count taken from a field. Fixed cases follow the inputs; for example
// SUBSTR(name, 9, 5) has only 10 - 9 + 1 = 2 bytes left.
TEST_F(ExpressionEval, WidthOfResults) {
    struct Case {
        const char* expression;
        int width;
    };
    const Case cases[] = {
        {"name", 10},
        {"name + sales_id", 13},
        {"name - sales_id", 13},
        {"UPPER(name)+sales_id", 13},
        {"DTOS(date)", 8},
        {"sales_id + DTOS(date)", 11},
        {"DTOC(date)", 8},
        {"STR(amount, 6)", 6},
        {"STR(amount)", 10},
        {"SUBSTR(name, 2, 3)", 3},
        {"SUBSTR(name, 9, 5)", 2},
        {"SUBSTR(name, 4)", 7},
        {"LEFT(name, 4)", 4},
        {"RIGHT(name, 40)", 10},
        {"PADL(TRIM(name), 12)", 12},
        {"'abc'", 3},
        {"''", 0},
        {"IIF(active, name, name)", 10},
        {"TRIM(name)", 0},
        {"notes", 0},
        {"LEFT(TRIM(name), 3)", 0},
        {"IIF(active, name, city)", 0},
        {"LEFT(name, qty)", 0},
        {"amount", 8},
        {"date", 8},
        {"active", 1},
    };
    for (const auto& c : cases) {
        const Expression e = compile(c.expression);
        EXPECT_EQ(e.width(), c.width) << c.expression;
        // Only fixed-width character results are also evaluated to check that the produced text
        // has exactly the reported width.
        if (e.type() == ValueType::Character && c.width > 0) {
            EXPECT_EQ(static_cast<int>(e.evalText(view()).size()), c.width) << c.expression;
        }
    }
}

TEST_F(ExpressionEval, TypeAndEvaluationEntryPoints) {
    Expression e = compile("UPPER(name) + sales_id");
    EXPECT_TRUE(e.valid());
    EXPECT_EQ(e.type(), ValueType::Character);
    EXPECT_EQ(e.text(), "UPPER(name) + sales_id");
    std::string key = "leftover";
    // The key's previous contents are replaced, not appended to.
    e.evalTextInto(view(), key);
    EXPECT_EQ(key, "SMITH     ABC");
    // A character expression refuses logical and numeric evaluation with an Error.
    EXPECT_THROW(e.evalLogical(view()), Error);
    EXPECT_THROW(e.evalNumber(view()), Error);

    Expression moved = std::move(e);
    EXPECT_EQ(moved.evalText(view()), "SMITH     ABC");

    // A default-constructed Expression is not valid, reports width 0, and evaluating it throws an
    // InvalidState error.
    const Expression none;
    EXPECT_FALSE(none.valid());
    EXPECT_EQ(none.width(), 0);
    try {
        none.evalLogical(view());
        FAIL();
    } catch (const Error& err) {
        EXPECT_EQ(err.kind(), ErrorKind::InvalidState);
    }
}

}  // namespace
}  // namespace vv::db::test
