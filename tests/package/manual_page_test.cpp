/*
 * Renders the manual pages with man and checks them against what the programs show and read. One
 * table lists the phrases each page must mention, and both page and phrase are reduced to
 * single-blank text before the search. The settings are not listed by hand: they are collected
 * from the sources by a pattern, and each must appear in one of the pages. The tests therefore
 * need the source tree as well as the built pages.
 */
#include "support/tmux_session.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace amort {
namespace {

// A page as man shows it on an 80-column terminal, with every warning of the formatter on; the
// warnings are its standard error. No hyphenation, so that every word can be found.
CommandResult renderedPage(const std::string& page) {
    // -l takes a file by its path instead of searching for an installed page, and --nj stops man
    // from padding lines with extra blanks. The fixed locale keeps the result independent of the
    // user's settings.
    return runCommand({"env", "LC_ALL=C.UTF-8", "MANWIDTH=80", "man", "--warnings", "--nh", "--nj",
                       "-l", std::string(AMORT_MANUAL_PAGE_DIR) + "/" + page});
}

// man joins a text broken across lines with blanks: compare words only.
std::string wordsOf(const std::string& text) {
    std::string words;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t';
        if (!blank) {
            words += c;
        } else if (!words.empty() && words.back() != ' ') {
            // A blank is added only after a word, so a run of blanks becomes one and leading
            // blanks vanish: "TERM", a newline, three blanks and "IN" give "TERM IN". A trailing
            // blank stays as one.
            words += ' ';
        }
    }
    return words;
}

struct PageContents {
    const char* page;
    std::vector<std::string> mentions;
};

// Phrases are matched with their letter case and punctuation, so a prompt reworded in a program
// must be changed here and in its page.
const std::vector<PageContents> pages = {
    {"amort.1",
     {// prompts
      "PRESS <CAPS LOCK> KEY", "Are you using a color monitor ? (Y/N)",
      "PRESS <ANY KEY> TO CONTINUE", "ENTER AMOUNT OF LOAN ->", "ENTER ANNUAL INTEREST RATE ->",
      "ENTER TERM IN YEARS ->", "MONTH OF FIRST PAYMENT ->",
      "....OTHERWISE ENTER ALL 4 DIGITS OF YEAR", "TRANSFER TO PRINTER (Y/N)",
      "<ANY KEY> TO CONTINUE <ESC> TO QUIT", "DO YOU WANT ANOTHER LOAN ? (Y/N)", "?Redo from start",
      // keys
      "Enter", "Backspace", "Del", "Left, Right", "End", "Ctrl-End", "Ins", "Esc", "Tab", "Ctrl-C",
      "Ctrl-Z",
      // settings, files, statuses
      "AMORT_PRINTER", "AMORT_PRINTER_TIMEOUT", "AMORT_PAPER", "pdf:PATH", "NAME-2.pdf",
      "amort-printout.txt", "/etc/papersize", "/sys/class/leds", "Device Unavailable",
      "Device Timeout", "Device Fault", "Out of Paper", "EXIT STATUS", "130", "EXAMPLES"}},
    {"amort-schedule.1",
     {"--format", "table", "csv", "json", "printer", "pdf", "AMORT_PAPER", "--figures value",
      "--batch", "--input", "--id", "--jobs", "--help", "--version", "?Redo from start",
      "invalid month", "Division by zero in line 510", "EXIT STATUS", "EXAMPLES"}},
};

TEST(ManualPages, RenderWithoutWarnings) {
    for (const PageContents& contents : pages) {
        const CommandResult run = renderedPage(contents.page);
        EXPECT_EQ(run.status, 0) << contents.page;
        EXPECT_EQ(run.errors, "") << contents.page;
        // An empty page would also give no warnings, so a minimum length is asked for.
        EXPECT_GT(linesOf(run.output).size(), 40U) << contents.page;
    }
}

TEST(ManualPages, CoverPromptsKeysSettingsAndStatuses) {
    for (const PageContents& contents : pages) {
        const std::string shown = wordsOf(renderedPage(contents.page).output);
        for (const std::string& mention : contents.mentions) {
            // The phrase goes through the same reduction as the page, or a blank in one could miss
            // a line break in the other.
            EXPECT_NE(shown.find(wordsOf(mention)), std::string::npos)
                << contents.page << " does not mention " << mention;
        }
    }
}

// Every setting the programs read from the environment, found in their sources: the table of
// system/Settings.cpp ({"AMORT_PAPER", ...), and any getenv("AMORT_...") elsewhere.
std::set<std::string> settingsReadBySources() {
    // The name must follow getenv( or an opening brace directly, with no blank between. The raw
    // string carries the delimiter re because the pattern itself contains a parenthesis followed
    // by a quote, which would end a plain one.
    const std::regex read(R"re((?:getenv\(|\{)"(AMORT_[A-Z_]+)")re");
    std::set<std::string> settings;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(AMORT_SOURCE_DIR) + "/src")) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream file(entry.path());
        // The whole file is read into one string, which must outlive the loop below because the
        // matches point into it.
        const std::string text{std::istreambuf_iterator<char>(file), {}};
        for (std::sregex_iterator match(text.begin(), text.end(), read), end; match != end;
             ++match) {
            // Group 1 is the name without its quotes, and the set keeps a name once however often
            // it is read.
            settings.insert((*match)[1]);
        }
    }
    return settings;
}

TEST(ManualPages, DescribeEverySettingTheProgramsRead) {
    const std::set<std::string> settings = settingsReadBySources();
    // If the pattern stopped matching, the loop below would have nothing to check and would pass;
    // two known settings guard against that.
    ASSERT_TRUE(settings.contains("AMORT_PRINTER") && settings.contains("AMORT_PAPER"));
    const std::string shown =
        renderedPage("amort.1").output + renderedPage("amort-schedule.1").output;
    // One page is enough for a setting, and names hold no blanks, so the text is searched as
    // rendered.
    for (const std::string& setting : settings) {
        EXPECT_NE(shown.find(setting), std::string::npos) << setting << " is not in a manual page";
    }
}

} // namespace
} // namespace amort
