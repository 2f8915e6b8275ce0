/*
 * Holds two forms of a computed loan against each other: the LoanRecord, with its texts and values
 * row by row, and the LoanListing, which keeps a column per figure and has its texts made by
 * ListedTexts. Both must agree on summary, error, row count and every row, for ordinary loans and
 * for those that end in an error.
 */
#include "python/LoanListing.h"

#include <gtest/gtest.h>
#include <string>

namespace amort {
namespace {

const Text today = "12-23-2026";

// Wide figures ("%" forms), odd years, payment numbers past four digits, a fatal error after a
// row, a refusal.
const LoanAnswers listedLoans[] = {
    {"100000", ".10", "30", "1", "2020", ""},   {"5000000", ".1", "1", "1", "2020", ""},
    {"1E12", ".1", "1", "1", "2020", ""},       {"1000", ".1", "2", "1", "1.5E3", ""},
    {"1000", ".1", "3", "12", "9998", ""},      {"1000", ".1", "1", "2.5", "-5", ""},
    {"100000", ".001", "900", "1", "2020", ""}, {"1E36", "12", "10", "1", "2020", ""},
    {"x", ".1", "1", "1", "2020", ""},
};

TEST(LoanListing, GivesTheTextsValuesAndErrorOfTheLoansRecord) {
    for (const LoanAnswers& answers : listedLoans) {
        // The loan is computed once for each form, from the same answers, so that each has an
        // outcome of its own. The 4 is the loan's number, which the listing must carry on.
        const LoanRecord record = makeLoanRecord(computeLoan(answers, today, 4));
        const LoanListing listing = listLoan(computeLoan(answers, today, 4));
        SCOPED_TRACE(answers.amount + " " + answers.term + " " + answers.year);
        EXPECT_EQ(listing.number, 4);
        EXPECT_EQ(listing.summary.has_value(), record.summary.has_value());
        if (record.summary) {
            EXPECT_EQ(listing.summary->texts, record.summary->texts);
        }
        ASSERT_EQ(listing.error.has_value(), record.error.has_value());
        if (record.error) {
            EXPECT_EQ(listing.error->description, record.error->description);
        }
        // Has to stop the test when it fails: the loop below uses one row index for both forms.
        ASSERT_EQ(listing.rowCount(), record.rows.size());
        ListedTexts texts(listing);
        for (std::size_t row = 0; row < record.rows.size(); ++row) {
            const std::array<std::string_view, 7>& listed = texts.of(row);
            for (std::size_t text = 0; text < listed.size(); ++text) {
                ASSERT_EQ(listed[text], record.rows[row].texts[text]) << row << " " << text;
            }
            // In the order of the record's values: payment number, interest, principal, balance,
            // total interest. They are compared as exact doubles, without tolerance.
            const std::array<double, 5> values = {
                static_cast<double>(listing.rows.number[row]), listing.rows.interest[row],
                listing.rows.principal[row], listing.rows.balance[row],
                listing.rows.totalInterest[row]};
            ASSERT_EQ(values, record.rows[row].values) << row;
        }
    }
}

} // namespace
} // namespace amort
