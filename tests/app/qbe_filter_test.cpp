/*
 * Tests buildQbeExpression, which turns query-by-example rows of field, operator and value into an
 * xBase filter expression. It also tests xbaseLiteral quoting, the queryable field and operator
 * lists, and the saved-filter file reader and writer. The fixture fills PEOPLE.DBF with four
 * people. matching sets a built expression as the table's filter and collects the names it lets
 * through, so each case checks both that the text compiles and which records it selects.
 */
#include "app/qbe_filter.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/qbe_filter_file.h"
#include "db/expression.h"
#include "db/code_page.h"
#include "db/error.h"
#include "db/table.h"
#include "support/temp_dir.h"

namespace vv::app {
namespace {

// One field of each type. The memo NOTES is the one qbeFields drops and buildQbeExpression
// refuses.
db::FieldList testFields() {
    using T = db::FieldType;
    return {{"NAME", T::Character, 20, 0}, {"AMOUNT", T::Numeric, 10, 2}, {"BORN", T::Date, 8, 0},
            {"ACTIVE", T::Logical, 1, 0},  {"NOTES", T::Memo, 4, 0},      {"VISITS", T::Integer, 4, 0}};
}

// A small table whose names hold every kind of quote.
class QbeFilterTest : public ::testing::Test {
protected:
    // Names hold an apostrophe, double quotes and brackets. O'Brien's empty AMOUNT and BORN serve
    // the null tests.
    QbeFilterTest() {
        db::Table::create(dir_.str(), "PEOPLE.DBF", testFields());
        table_ = db::Table::open(dir_.str(), "PEOPLE.DBF");
        struct Person {
            const char *name, *amount, *born, *active;
            int visits;
        };
        const Person people[] = {{"Smith", "100.5", "03/01/24", "T", 3},
                                 {"smithers", "20", "12/31/23", "F", 12},
                                 {"O'Brien", "", "", "F", 0},
                                 {"Jones \"JJ\" [x]", "5000", "01/15/24", "T", 7}};
        // Records are appended in this order, which is the order of every expected list below.
        for (const Person& p : people) {
            table_->append();
            table_->setText("NAME", p.name);
            table_->setText("AMOUNT", p.amount);
            table_->setText("BORN", p.born);
            table_->setText("ACTIVE", p.active);
            table_->setInt("VISITS", p.visits);
            table_->post();
        }
    }

    // The names the built filter lets through, in record order.
    std::vector<std::string> matching(const std::vector<QbeCondition>& conditions, QbeOptions options = {}) {
        // The field list is first narrowed by qbeFields, as the program does, so a field it drops
        // cannot be queried.
        table_->setFilter(buildQbeExpression(conditions, qbeFields(table_->fields()), options));
        std::vector<std::string> names;
        for (table_->first(); !table_->eof(); table_->next()) names.push_back(table_->getText("NAME"));
        return names;
    }

    test::TempDir dir_;
    std::unique_ptr<db::Table> table_;
};

// Each text becomes a literal that is compiled against the table and evaluated. After converting
// from the code page, it must give the same text back.
TEST_F(QbeFilterTest, LiteralsHoldAnyTextWhateverQuotesItContains) {
    const std::vector<std::string> texts = {"",         "Smith", "O'Brien", "say \"hi\"", "it's \"x\"",
                                            "a'b\"c]d", "']\"",  "[[",      "]]'\"'\"]",  "Café"};
    for (const std::string& text : texts) {
        const std::string literal = xbaseLiteral(text);
        const db::Expression e = db::Expression::compile(literal, table_->fields(), table_->codePage());
        table_->first();
        // A literal reads no field, so any record serves; the first is used.
        db::RecordView view{table_->recordBytes().data(), table_->recno(), nullptr};
        EXPECT_EQ(table_->codePage().toUtf8(e.evalText(view)), text) << literal;
    }
    // A text holding a single quote is put in double quotes.
    EXPECT_EQ(xbaseLiteral("O'Brien"), "\"O'Brien\"");
    EXPECT_THROW(xbaseLiteral("line\nbreak"), db::Error);
}

// Examples: Equals "smith" ignores case but not length, so "smithers" fails. With case on,
// StartsWith "smi" finds only "smithers". Less "o" compares uppercased names, so only "JONES" is
// below "O". StartsWith and Contains read numbers as text, so "50" finds 5000 and "2" finds 12. A
// date accepts "1/1/2024", and a logical accepts "y" or ".t.".
TEST_F(QbeFilterTest, EachOperatorSelectsTheRecordsItNames) {
    using O = QbeOperator;
    struct Case {
        std::vector<QbeCondition> conditions;
        bool caseSensitive;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{{"NAME", O::Equals, "smith"}}, false, {"Smith"}},
        {{{"NAME", O::Equals, "smith"}}, true, {}},
        {{{"NAME", O::NotEquals, "SMITH"}}, false, {"smithers", "O'Brien", "Jones \"JJ\" [x]"}},
        {{{"NAME", O::StartsWith, "smi"}}, false, {"Smith", "smithers"}},
        {{{"NAME", O::StartsWith, "smi"}}, true, {"smithers"}},
        {{{"NAME", O::Contains, "'"}}, false, {"O'Brien"}},
        {{{"NAME", O::Contains, "\"jj\" [X]"}}, false, {"Jones \"JJ\" [x]"}},
        {{{"NAME", O::NotContains, "smith"}}, false, {"O'Brien", "Jones \"JJ\" [x]"}},
        {{{"NAME", O::Less, "o"}}, false, {"Jones \"JJ\" [x]"}},
        {{{"AMOUNT", O::Greater, "99"}}, false, {"Smith", "Jones \"JJ\" [x]"}},
        {{{"AMOUNT", O::LessOrEqual, "20"}}, false, {"smithers", "O'Brien"}},
        {{{"AMOUNT", O::IsNull, ""}}, false, {"O'Brien"}},
        {{{"AMOUNT", O::StartsWith, "50"}}, false, {"Jones \"JJ\" [x]"}},
        {{{"VISITS", O::GreaterOrEqual, "7"}}, false, {"smithers", "Jones \"JJ\" [x]"}},
        {{{"VISITS", O::Contains, "2"}}, false, {"smithers"}},
        {{{"BORN", O::GreaterOrEqual, "01/15/24"}}, false, {"Smith", "Jones \"JJ\" [x]"}},
        {{{"BORN", O::Less, "1/1/2024"}}, false, {"smithers", "O'Brien"}},  // the empty date sorts first
        {{{"BORN", O::Equals, "12/31/23"}}, false, {"smithers"}},
        {{{"BORN", O::IsNotNull, ""}}, false, {"Smith", "smithers", "Jones \"JJ\" [x]"}},
        {{{"ACTIVE", O::Equals, "y"}}, false, {"Smith", "Jones \"JJ\" [x]"}},
        {{{"ACTIVE", O::NotEquals, ".t."}}, false, {"smithers", "O'Brien"}},
        {{{"NAME", O::StartsWith, "SMI"}, {"ACTIVE", O::Equals, "F"}}, false, {"smithers"}},
        // Rows without a value make no condition.
        {{{"NAME", O::Equals, ""}, {"AMOUNT", O::Greater, "  "}},
         false,
         {"Smith", "smithers", "O'Brien", "Jones \"JJ\" [x]"}},
    };
    for (const Case& c : cases) {
        QbeOptions options;
        options.caseSensitive = c.caseSensitive;
        // On failure the built expression is printed with the case.
        EXPECT_EQ(matching(c.conditions, options), c.expected)
            << buildQbeExpression(c.conditions, qbeFields(table_->fields()), options);
    }
}

// With leadingParenthesis each condition is put in parentheses. Joining with .AND. gives the same
// one record.
TEST_F(QbeFilterTest, ParenthesesWrapEachConditionAndGiveTheSameRecords) {
    const std::vector<QbeCondition> conditions = {{"NAME", QbeOperator::StartsWith, "smi"},
                                                  {"ACTIVE", QbeOperator::Equals, "T"}};
    QbeOptions options;
    options.leadingParenthesis = true;
    // Without caseSensitive, StartsWith uppercases both sides, and Equals on a logical field is
    // written as the bare field name.
    EXPECT_EQ(buildQbeExpression(conditions, testFields(), options), "(UPPER(NAME) = UPPER('smi')) .AND. (ACTIVE)");
    EXPECT_EQ(matching(conditions, options), std::vector<std::string>{"Smith"});
}

// A number with letters, a word for an integer, a date that does not exist ("02/30/24"), a logical
// that is not one, an ordering on a logical, and any condition on a memo are all refused. Each
// message names its field.
TEST_F(QbeFilterTest, ValuesAFieldCannotTakeAreRefusedNamingTheField) {
    using O = QbeOperator;
    const std::vector<QbeCondition> bad = {{"AMOUNT", O::Equals, "12abc"},  {"VISITS", O::Less, "many"},
                                           {"BORN", O::Equals, "02/30/24"}, {"ACTIVE", O::Equals, "maybe"},
                                           {"ACTIVE", O::Greater, "T"},     {"NOTES", O::Contains, "x"}};
    for (const QbeCondition& c : bad) {
        try {
            buildQbeExpression({c}, testFields(), {});
            ADD_FAILURE() << c.field << " " << c.value;
        } catch (const db::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
    }
    // A field absent from the list is refused as well.
    EXPECT_THROW(buildQbeExpression({{"NOSUCH", O::Equals, "1"}}, testFields(), {}), db::Error);
}

// Each of the 11 operators' captions maps back to the same operator.
TEST(QbeFields, OnlyQueryableTypesInFieldOrder) {
    std::vector<std::string> names;
    for (const db::FieldDef& f : qbeFields(testFields())) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"NAME", "AMOUNT", "BORN", "ACTIVE", "VISITS"}));
    for (QbeOperator op : qbeOperators()) EXPECT_EQ(qbeOperatorFromCaption(qbeOperatorCaption(op)), op);
    EXPECT_EQ(qbeOperators().size(), 11u);
}

// Reading a file that does not exist gives an empty list instead of an error. Backslashes, tabs
// and newlines in the texts survive the round trip.
TEST(QbeFilterFile, SavedFiltersComeBackAsTheyWere) {
    test::TempDir dir;
    const std::string path = dir.file("filters.qbe");
    EXPECT_TRUE(readQbeFilterFile(path).empty());  // no file yet
    std::vector<SavedQbeFilter> filters(2);
    filters[0] = {"ACCOUNT",
                  "Big \\ accounts\twith tab",
                  {true, false},
                  {{"ACCT_NAME", QbeOperator::StartsWith, "A\\B\tC"}, {"CORP_NO", QbeOperator::IsNull, ""}},
                  ""};
    filters[1] = {"SALES", "by hand", {false, true}, {}, "ROOMS > 3 .AND.\nRATE < 100"};
    writeQbeFilterFile(path, filters);
    EXPECT_EQ(readQbeFilterFile(path), filters);
    // Table names match regardless of case: "sales" finds "SALES" at index 1.
    EXPECT_EQ(filtersForTable(filters, "sales"), std::vector<std::size_t>{1});
}

// Each text is broken in one way: empty, wrong header, an unknown operator caption, a cond before
// any filter, no closing end, 2 where a 0 or 1 flag belongs, or an unknown escape. Each one must
// raise CorruptFile.
TEST(QbeFilterFile, AnythingElseIsAnInvalidFormat) {
    test::TempDir dir;
    const std::vector<std::string> broken = {
        "",
        "not a filter file\n",
        "VVQBE 1\nfilter\tA\tx\t0\t0\ncond\tF\tsounds like\tx\nend\n",
        "VVQBE 1\ncond\tF\tequals\tx\n",
        "VVQBE 1\nfilter\tA\tx\t0\t0\n",  // no end
        "VVQBE 1\nfilter\tA\tx\t2\t0\nend\n",
        "VVQBE 1\nfilter\tA\tbad \\q escape\t0\t0\nend\n",
    };
    for (const std::string& text : broken) {
        const std::string path = dir.file("broken.qbe");
        // The same path is truncated and rewritten for each text, so nothing from an earlier case
        // is left in it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        try {
            readQbeFilterFile(path);
            ADD_FAILURE() << text;
        } catch (const db::Error& e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::CorruptFile) << text;
        }
    }
}

}  // namespace
}  // namespace vv::app
