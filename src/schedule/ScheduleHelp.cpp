/*
 * Holds the text that --help prints, as one constant, and hands out a view of it through
 * scheduleHelp. runScheduleCli writes that view to the output unchanged and ends with scheduleOk.
 * Nothing here is computed from the tables and constants of the program, so the text agrees with
 * them only as long as both are edited together.
 */
#include "schedule/ScheduleCli.h"

namespace amort {

namespace {

// A raw string: quotes, backslashes and line ends stand for themselves, and the indentation is
// printed as it is here. It opens right after the parenthesis, so no empty line comes first, and
// it ends with a line end, so the caller adds none. Only a closing parenthesis followed by the
// delimiter and a quote ends it, which is why the quotes and parentheses inside need no care. A
// source comment put between its lines would be printed. The length is counted up to the first
// zero character, so the text must not contain one.
constexpr std::string_view helpText =
    R"help(usage: amort-schedule [--format F] [--figures shown|value|exact] AMOUNT RATE YEARS MONTH [YEAR]
       amort-schedule [--format F] [--figures shown|value|exact] [-j N] [--input tsv|csv]
                      [--id] --batch FILE|-
       F: table, csv, json, printer or pdf

Computes loan schedules with the same cents as the interactive program.

The five answers are the texts a user types at the program's prompts, converted
exactly as the program converts them:
  AMOUNT  the amount of the loan (10000)
  RATE    the annual interest rate as a fraction (.10 for 10%, .095 for 9 1/2%)
  YEARS   the term in years (30, 2.5)
  MONTH   the month of the first payment: a number from 1 to below 13 (not
          made whole: 2.5 starts in FEB), or an upper-case name (JAN, DECEMBER)
  YEAR    the year of the first payment: its last four characters count; fewer
          than four characters, or no YEAR at all, mean the current year
An answer starting with "-" (a negative term) is taken as an answer when a digit
or a point follows the "-"; after "--" every argument is an answer.

Options:
  --format table  (default) the summary lines, the headings and the rows as the
                  screen shows them; in a batch each loan starts with the line
                  "loan N" and ends with an empty line
  --format csv    the header
                    loan,number,month,year,interest,principal,balance,total_interest
                  then one line per row, every figure as the listing shows it
                  without its leading blanks (with --id, an id column first); a
                  month, year or id that begins with =, +, -, @, a tab or a
                  carriage return gets a leading ' so that a spreadsheet does
                  not run it as a formula; a loan with no payments (a term
                  below one month) gives the one line N,none,,,,,,
  --format json   one object per loan and line (JSON Lines): "loan", then
                  "amount", "rate", "term", "payment" as the summary shows them,
                  and "rows", an array of objects with the keys of the CSV
                  header after "loan"; every figure a string; with --id, "id"
                  follows "loan"
  --format printer  the exact bytes the program sends to the printer for the
                  loan: the set-up sequence, the summary and the pages of 54
                  rows with their form feeds, lines ended by CR LF; a loan that
                  ends before the printer question gives no bytes
  --format pdf    a PDF of the sheets those bytes print, as the program's PDF
                  printer draws them (ESC and the byte after it dropped, a new
                  sheet at every form feed, every loan on sheets of its own),
                  written to standard output, which must not be a terminal
                  (> FILE); the paper is AMORT_PAPER (a4 or letter), else the
                  first word of /etc/papersize, else A4; in a batch the PDF's
                  outline has a bookmark for every loan, its id with --id,
                  else "loan N", leading to its first sheet, with the error of
                  a failed loan under it
  --figures shown (default) CSV and JSON figures as the listing shows them
  --figures value CSV and JSON figures as the values behind them: each the
                  shortest decimal that reads back as the same 24-bit number
                  (%1498644.00 becomes 1498644, 88.85 stays 88.85), 1e+30 from
                  1e21 on; in JSON they are numbers, not strings. The payment
                  number, the rate and the term are figures too. A reader of
                  doubles (a spreadsheet, Python) takes 88.85 as another number
                  than the 24-bit 88.8499984741...: for that, --figures exact
  --figures exact as value, but each figure the exact decimal of the value held
                  (99955.76 is 99955.7578125), which a reader of doubles takes
                  as exactly that number
  --batch FILE    many loans, one a line: the five answers separated by tabs
                  (four fields: the year is empty, the current year); "-" reads
                  standard input; lines end with LF, CR LF or CR; a byte order
                  mark at the start is dropped; blank lines and lines starting
                  with "#" are skipped (except where the first field is an id:
                  with --id, or a CSV id column first, "#1001" is an id); "loan"
                  is the line number, counted from 1 with the skipped lines;
                  results come in input order; every loan line gives a record
  --id            the first field of each batch line is the loan's id (any
                  text without a tab, up to 255 characters), carried into its
                  record as "id"
  --input csv     the batch as comma-separated values (quotes as RFC 4180: a
                  field that starts with a quote is quoted, "" in it is a quote;
                  a quote anywhere else is a character, as spreadsheets read it;
                  a quote never closed ends its record at its first line end): a
                  header line names the columns amount, rate, years, month and
                  year, in any order (year may be left out), and may name an
                  id column; a missing, unknown or repeated column is a usage
                  error; "loan" is the line the record starts on (the first
                  loan after the header is loan 2)
  --input tsv     (default) the tab-separated lines above
  -j N, --jobs N  threads for a batch (default: every core it may run on)
  -h, --help      this text
  --version       the program's name, version number and licence

Errors:
  A refused answer ("?Redo from start", or "Overflow" for a number too large),
  an answer longer than the 255 characters the prompt takes, or an invalid month
  (13 or more: one beep; below 1 and no month name: two beeps) ends the one loan
  of the command line with a message on standard error and exit status 2. In a
  batch it is the loan's error record, and the batch goes on:
    json  {"loan":N,"error":"?Redo from start","field":"rate"}
          {"loan":N,"error":"Overflow","field":"amount"}
          {"loan":N,"error":"answer too long","field":"month"}
          {"loan":N,"error":"invalid month","beeps":2}
          {"loan":N,"error":"wrong number of fields","fields":3}
    csv   N,error,?Redo from start,field=rate,,,,
          N,error,invalid month,beeps=2,,,,
          N,error,wrong number of fields,fields=3,,,,
    table the line "rate: ?Redo from start" or "month: invalid month (2 beeps)"
  A fatal error of the program's arithmetic is reported as the program reports
  it, "Division by zero in line 510", after whatever the loan had produced:
    json  the loan's object ends with "error":"Division by zero","line":510
    csv   N,error,Division by zero,line=510,,,,
    table the line "Division by zero in line 510"
  For the one loan of the command line the same report also goes to standard
  error. A schedule of 16777216 payments or more would never end (its payment
  numbers stop growing there): its record has the summary, no rows and the
  error "endless schedule".
  In CSV "error" stands in the "number" column, where a row always has its
  payment number.

Texts are written in UTF-8, every character as the screen shows it in code page
437, control characters included.

A line longer than five answers of 255 characters and their separators (with
--id, six) is not held: its record is "answer too long", naming the first answer
past 255 characters, or "line".

Exit status: 0 when every loan was listed completely; 1 when a loan ended with a
fatal error, or any loan of a batch failed; 2 for a refused answer of the one
loan, bad options, or a batch that cannot be read (a folder, a missing file, a
closed standard input), with the system's reason on standard error; 3 when the
output cannot be written (a full disk, a closed pipe): the run stops at once and
the reason goes to standard error; 4 when the system has no memory left for the
run; 5 for a failure of the program itself (the reason on standard error).
On SIGTERM, SIGHUP or SIGINT the program hands out no more lines, ends the output
on the last whole record (a PDF as a whole document) and then ends by the same
signal (status 143, 129 or 130 in a shell); a second such signal ends it at once.
)help";

} // namespace

// The view refers to a string literal, which exists for the whole run of the program, so a caller
// may keep it and has nothing to free. No memory is allocated on the way, so the call itself
// cannot fail; only writing the text can, and runScheduleCli reports that like any other failure
// of the output.
std::string_view scheduleHelp() {
    // Returns the pointer and the length worked out at compile time, not a copy of the characters.
    // If the text were ever put together at run time, the string would have to be kept in static
    // storage, or the returned view would dangle as soon as this function ended.
    return helpText;
}

} // namespace amort
