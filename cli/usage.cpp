// The help text: the command table, each command's synopsis and summary wrapped to the width,
// and the notes every command shares (the case options, the case file, the inputs, the modes).

#include "analysis/pen.h"
#include "cli/cli_internal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace varelto::cli {

namespace {

// The options that build a case, in the order the usage shows them.
constexpr OptionDef kCaseOption{"--case", "NAME"};
constexpr OptionDef kLinkOption{"--link", "LINK"};
// The third field marks an option that may be given more than once, the fourth, as in grid's
// --rows, one that must be given; both are off when left out.
constexpr OptionDef kPosOption{"--pos", "ID=N", true};
constexpr OptionDef kSetOption{"--set", "ID=TEXT", true};

// Printed exactly as it stands: appendWrapped never sees this text or kUsageTail, so their line
// breaks are set by hand and a longer sentence has to be broken again here.
constexpr std::string_view kUsageCase =
    R"(A case starts as the default case ("Default Screen"); its options apply left to right:
  --case NAME     loads every saved case of that name in file order (the last one decides)
  --link LINK     takes the case a link holds (its name and inputs), as link prints it
  --pos ID=N      sets input ID to position N (brought into the input's range)
  --set ID=TEXT   types TEXT into input ID's box (in your locale's number format)
)";
// The leading line break leaves a blank line after the input identifiers, whose list ends with a
// line break of its own. By the formulas below, 2000 for a pen of 120 head asks for 16.67 per
// head. A roe of 10 with 40 percent equity and a capital of 2000 asks for 0.10 * 0.40 * 2000 = 80,
// and the same figures as annual-roe over 146 days ask for 80 * 146 / 365 = 32.
constexpr std::string_view kUsageTail =
    R"(
Amounts (--target, --equity, the prices and percentages of risk) are typed in your locale's
number format, as into a box.
solve finds, with the other inputs held, the highest ration charge and purchase price and
the lowest selling price at which the net return per head (GretMV) still meets the target:
  per-head    GretMV >= AMOUNT (the default mode)
  per-day     GretMV >= AMOUNT * days on feed
  pen         GretMV >= AMOUNT / N, for a pen of --head N head
  roe         GretMV >= AMOUNT / 100 * (PCT / 100) * capital, with --equity PCT percent of
              the capital (purchase cost plus variable costs) put in as equity
  annual-roe  as roe, with AMOUNT percent a year: times days on feed / 365

closeout splits actual minus budget net return per head among nine drivers (purchase price;
weights and shrink; selling price; daily gain and feed conversion; ration charge; yardage;
death loss; interest rate; per-head charges), each its Shapley value: the change when its
inputs go from budget to actual, averaged over every order of the nine (512 budgets). The
amounts add up to the whole difference, and the order of the drivers does not change them.

report --head N --equity PCT: returns on the money put in, each for the days on feed, a year
simple and a year compounded: net return per head / capital per head (purchase cost plus
variable costs), and on equity / (PCT / 100 * capital).

risk takes the futures price at sale as lognormal (mean PRICE, default the selling price;
--volatility PCT a year, default 15) over the days on feed, and the basis as normal (default
the selling price minus the futures price, --basis-sd 0). Prices are $ per CWT; --commission
is paid on the futures and the put, the premiums per CWT of ending weight. A put or LRP
given without a premium gets its fair premium, the expected payoff under this model
(undiscounted Black-76); an LRP quote is after its subsidy. With --head N the hedge and the
put are whole contracts, Live Cattle (40,000 lb) from an ending weight of 1,000 lb, else
Feeder Cattle (50,000 lb): N * ending weight * (1 - death loss) / size, rounded. CSV gives
probabilities with 4 decimals and amounts per head with 2. Quantity risk, margin calls,
contract months, LRP endorsement limits and feed prices are left out.

Names keep their first 30 characters, each in the Windows-1252 set ("?" for any other);
save says on stderr when it stored a name other than the one given. Arguments and output
use your locale's character set (export --format json is always UTF-8).

Exit status: 0 done, 1 case file failure, case not found or a file to import that cannot
be read, 2 usage error, refused input value, link or file to import, 3 failed
recalculation (or a target per day or per year, or a price risk, on a case whose days on
feed are not above 0), 4 the output could not be written (a full disk, a closed pipe), 5 an
unexpected failure (memory ran out).
)";

} // namespace

// The one list of commands behind both the help and findCommand: a row added here appears in the
// usage and can be looked up at once. The rows stand in the order the help prints them. The table
// is built on the first call and lives until the program ends, so references and pointers into it
// stay valid.
const std::vector<CommandDef>& commandTable() {
    // Put together at run time because the head range comes from a function, which keeps the help
    // in step with the range itself. It is static and declared before the table, so its characters
    // last as long as the table even where only a view of them is kept.
    static const std::string reportSummary =
        "Prints the data-and-results report of a case, one line per report line, or writes the "
        "printed page as a PDF file. --head adds the totals for a pen of N head (" +
        headRangeText() + ") and the return on capital, --equity the return on equity.";
    // Each row gives the name, the positional arguments, the options in synopsis order, the
    // summary and the function that runs the command. The summaries are wrapped when the help is
    // built, so they need no line breaks, only a blank at the end of a literal that goes on in the
    // next one.
    static const std::vector<CommandDef> table = {
        {"report",
         {},
         {{"--date", "YYYY-MM-DD"},
          kCaseOption,
          kLinkOption,
          kPosOption,
          kSetOption,
          {"--pdf", "FILE"},
          {"--head", "N"},
          {"--equity", "PCT"}},
         reportSummary,
         reportCommand},
        {"list", {}, {}, "Prints the names of the saved cases in file order.", listCommand},
        {"save",
         {{"NAME", "a case name"}},
         {kCaseOption, kLinkOption, kPosOption, kSetOption},
         "Appends a case to the case file under NAME.",
         saveCommand},
        {"link",
         {},
         {kCaseOption, kLinkOption, kPosOption, kSetOption, {"--base", "URL"}},
         "Prints a link that carries the case, its name and inputs, in the part after '#', "
         "which a browser keeps to itself; without --base that part alone, for --link.",
         linkCommand},
        {"delete",
         {{"NAME", "a case name"}},
         {},
         "Removes the first saved case of that name.",
         deleteCommand},
        {"export",
         {},
         {{"--format", "csv|json"}},
         "Prints every saved case with its results.",
         exportCommand},
        {"import",
         {{"FILE", "a file"}},
         {},
         "Appends the cases of a CSV file as export writes it, after checking every row: one "
         "problem and nothing is written.",
         importCommand},
        {"grid",
         {},
         {{"--rows", "ID=FROM:TO:STEP", false, true},
          {"--cols", "ID=FROM:TO:STEP", false, true},
          kCaseOption,
          kLinkOption,
          kPosOption,
          kSetOption,
          {"--format", "text|csv"}},
         "Net return per head over a grid of two inputs.",
         gridCommand},
        {"solve",
         {},
         {{"--target", "AMOUNT"},
          {"--mode", "per-head|per-day|pen|roe|annual-roe"},
          {"--head", "N"},
          {"--equity", "PCT"},
          kCaseOption,
          kLinkOption,
          kPosOption,
          kSetOption,
          {"--format", "text|csv"}},
         "The limit ration charge, purchase price and selling price for a target net return "
         "(default 0).",
         solveCommand},
        {"risk",
         {},
         {{"--volatility", "PCT"},
          {"--futures", "PRICE"},
          {"--basis", "PRICE"},
          {"--basis-sd", "PRICE"},
          {"--commission", "PRICE"},
          {"--put", "STRIKE[:PREMIUM]"},
          {"--lrp", "COVERAGE[:PREMIUM]"},
          {"--target", "AMOUNT"},
          {"--head", "N"},
          kCaseOption,
          kLinkOption,
          kPosOption,
          kSetOption,
          {"--format", "text|csv"}},
         "The chance of a loss and the spread of the net return per head when the selling "
         "price is not known until the sale: unprotected (cash), hedged with futures, and with "
         "a put or LRP insurance when given. --head sizes the hedge and the put for a pen of N "
         "head in whole futures contracts.",
         riskCommand},
        {"closeout",
         {},
         {kCaseOption,
          kLinkOption,
          kPosOption,
          kSetOption,
          {"--actual-case", "NAME"},
          {"--actual-link", "LINK"},
          {"--actual-pos", "ID=N", true},
          {"--actual-set", "ID=TEXT", true},
          {"--head", "N"},
          {"--format", "text|csv"},
          {"--pdf", "FILE"}},
         "The pen as it really went (the actual: the budget changed by the --actual-... options, "
         "in their order) beside the case it was budgeted as: every input and result, and the "
         "difference in net return per head split among nine drivers, each in a feeder's words. "
         "--head gives the amounts for a pen of N head; --pdf writes the printed page.",
         closeoutCommand},
        {"compare",
         {},
         {{"--format", "text|csv"}},
         "Every saved case side by side: its inputs, days on feed, total costs, net return and "
         "break-even prices.",
         compareCommand},
    };
    return table;
}

namespace {

// Applies to the synopses, the summaries and the identifier list.
constexpr std::size_t kUsageWidth = 92;

// Words joined into lines of at most kUsageWidth columns, each after `indent`.
void appendWrapped(std::string& text, const std::vector<std::string>& words, std::size_t first,
                   std::size_t indent) {
    // The caller has already put `first` columns on the current line; a number that differs from
    // what it wrote would shift the wrapping of that line.
    std::size_t column = first;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The 1 is the blank before the word. At column 88 a word of 3 letters ends at 92 and
        // stays, while one of 4 would reach 93 and moves down. The first word stays on the
        // caller's line whatever its length, and a word wider than the space left after the indent
        // is not split but runs past the width. Lengths are counted in bytes, which equal columns
        // only for ASCII text.
        if (i > 0 && column + 1 + words[i].size() > kUsageWidth) {
            // The line break takes the place of the blank, so no line ends in a space.
            text += '\n' + std::string(indent, ' ');
            column = indent;
        } else if (i > 0) {
            text += ' ';
            ++column;
        }
        text += words[i];
        column += words[i].size();
    }
    // Added even when there are no words, so the caller's opening text still ends its line.
    text += '\n';
}

// Splits at blanks only; a line break inside the text would stay within a word and upset the
// column count in appendWrapped.
std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::size_t from = 0;
    while (from < text.size()) {
        // When no blank is left, find gives npos, which min brings down to the text's size: the
        // last word is then taken whole, and from passes the end and stops the loop.
        const std::size_t blank = std::min(text.find(' ', from), text.size());
        // Two blanks in a row give an empty stretch, which is skipped: "a  b" yields "a" and "b".
        if (blank > from) words.emplace_back(text.substr(from, blank - from));
        from = blank + 1;
    }
    return words;
}

} // namespace

// The notes after the commands: the case options, the case file, the inputs, the modes.
std::string usageTail() {
    std::string text = std::string(kUsageCase) +
                       "Every command takes --file PATH, the case file (default " +
                       std::string(kDefaultCaseFile) +
                       "), and\n--ranges default|today, the ranges the inputs take: today's are "
                       "wide enough for\ntoday's prices, weights and per-head charges (default: "
                       "VARELTO_RANGES, else default).\n";
    // The heading's trailing blank separates it from the first identifier, and its size is passed
    // on as the column where that identifier starts. Later lines are indented by 2.
    const std::string_view heading = "Input identifiers: ";
    // Taken from the input table, so the help names the identifiers the table holds, in its order.
    std::vector<std::string> ids;
    for (const InputDef& def : inputTable())
        ids.emplace_back(def.id);
    text += heading;
    appendWrapped(text, ids, heading.size(), 2);
    return text + std::string(kUsageTail);
}

namespace {

// A command's two entries in the help: its synopsis and, below it, what it does.
void appendCommandHelp(std::string& text, const CommandDef& command) {
    // An option and its value are joined into one word, so a line break cannot fall between them.
    std::vector<std::string> words{std::string(command.name)};
    for (const PositionalDef& positional : command.positionals)
        words.emplace_back(positional.value);
    for (const OptionDef& option : command.options) {
        std::string word = std::string(option.name) + ' ' + std::string(option.value);
        // Brackets mark what may be left out, and the dots follow the closing bracket: --pos
        // becomes "[--pos ID=N]...", while the required --rows stays "--rows ID=FROM:TO:STEP".
        if (!option.required) word = '[' + word + ']';
        words.push_back(word + (option.repeats ? "..." : ""));
    }
    text += "  ";
    // The 2 counts the blanks just added. Further lines start under the first word after the name:
    // for "grid" that is 2 blanks, 4 letters and 1 blank, so column 7.
    appendWrapped(text, words, 2, 3 + command.name.size());
    text += "      ";
    appendWrapped(text, wordsOf(command.summary), 6, 6);
}

// Joins the commands' entries and the shared notes into the whole help; usageText calls it once
// and keeps the result.
std::string buildUsage() {
    std::string text = "Usage: varelto-cli COMMAND [OPTIONS]\n\nCommands:\n";
    for (const CommandDef& command : commandTable())
        appendCommandHelp(text, command);
    // Help and version have no row in the table, so their entries are written out here, with the
    // same indents of 2 and 6 that appendCommandHelp uses.
    text += "  --help, -h, help [COMMAND]\n      shows this text, or one command's part of it\n";
    text += "  --version\n      shows the name and version\n";
    return text + '\n' + usageTail();
}

} // namespace

// One command's entry followed by the same shared notes as the full help. The text is built anew
// on each call and belongs to the caller.
std::string commandUsage(const CommandDef& command) {
    std::string text = "Usage: varelto-cli ";
    text += command.name;
    text += " [OPTIONS]\n\n";
    appendCommandHelp(text, command);
    return text + '\n' + usageTail();
}

// The name must match exactly, capitals included; an abbreviation is not accepted. An unknown name
// gives null, as do "help" and "--version", which are not rows of the table. The pointer refers to
// the static table and must not be deleted.
const CommandDef* findCommand(std::string_view name) {
    for (const CommandDef& command : commandTable())
        if (command.name == name) return &command;
    return nullptr;
}

// Built on the first call and kept, so the view stays valid for the rest of the run.
std::string_view usageText() {
    static const std::string usage = buildUsage();
    return usage;
}

} // namespace varelto::cli
