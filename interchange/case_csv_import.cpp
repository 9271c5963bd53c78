#include "interchange/case_csv_import.h"

#include "interchange/case_rows.h"
#include "model/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace varelto {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kNameTitle = "name";

struct Field {
    std::string text;
    std::size_t line; // where it begins
};

struct Row {
    std::size_t line;
    std::vector<Field> fields;
};

// Collects the problems of one file: the first few kept, all counted.
class Problems {
  public:
    explicit Problems(CaseImport& import) : import_(import) {}
    void add(std::size_t line, std::size_t column, std::string message,
             std::string columnTitle = {}) {
        if (import_.problemCount++ < CaseImport::kMaxProblemsKept)
            import_.problems.push_back({line, column, std::move(columnTitle), std::move(message)});
    }

  private:
    CaseImport& import_;
};

// Splits RFC 4180 text into rows. A row that breaks the quoting rules is reported and skipped
// to its line's end; an empty line is no row.
class CsvReader {
  public:
    CsvReader(std::string_view text, Problems& problems) : text_(text), problems_(problems) {}

    // The next well-formed row; nullopt at the end of the text.
    std::optional<Row> next() {
        while (at_ < text_.size()) {
            if (atLineEnd()) {
                skipLineEnd();
                continue;
            }
            Row row{line_, {}};
            if (readRow(row)) return row;
        }
        return std::nullopt;
    }

  private:
    bool atLineEnd() const { return text_[at_] == '\r' || text_[at_] == '\n'; }
    // CR LF or LF. A CR alone is refused: it is a line end only to some programs, and an
    // unnoticed one would join or split rows.
    void skipLineEnd() {
        if (text_[at_] == '\r') {
            if (at_ + 1 < text_.size() && text_[at_ + 1] == '\n')
                ++at_;
            else
                problems_.add(line_, 0, "a line ends with CR alone (lines end with CR LF or LF)");
        }
        ++at_;
        ++line_;
    }
    void skipRestOfLine() {
        while (at_ < text_.size() && !atLineEnd())
            ++at_;
        if (at_ < text_.size()) skipLineEnd();
    }

    // False when the row broke the rules (reported; the reader is past its line).
    bool readRow(Row& row) {
        for (;;) {
            Field field{{}, line_};
            const std::size_t column = row.fields.size() + 1;
            const bool quotedField = at_ < text_.size() && text_[at_] == '"';
            if (!(quotedField ? readQuoted(field, column) : readPlain(field, column))) return false;
            row.fields.push_back(std::move(field));
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_; // a comma at the very end still opens an empty last field
                continue;
            }
            if (at_ < text_.size()) skipLineEnd();
            return true;
        }
    }

    bool readPlain(Field& field, std::size_t column) {
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] != ',' && !atLineEnd()) {
            if (text_[at_] == '"') {
                problems_.add(line_, column, "a quote inside a field that does not begin with one");
                skipRestOfLine();
                return false;
            }
            ++at_;
        }
        field.text.assign(text_.substr(start, at_ - start));
        return true;
    }

    bool readQuoted(Field& field, std::size_t column) {
        ++at_; // the opening quote
        for (;;) {
            if (at_ >= text_.size()) {
                problems_.add(field.line, column, "the quoted field is not closed");
                return false;
            }
            const char c = text_[at_++];
            if (c == '"') {
                if (at_ < text_.size() && text_[at_] == '"') {
                    field.text += '"';
                    ++at_;
                    continue;
                }
                break;
            }
            field.text += c;
            // Line ends inside quotes belong to the field but still count as lines.
            if (c == '\n' || (c == '\r' && (at_ >= text_.size() || text_[at_] != '\n'))) ++line_;
        }
        if (at_ < text_.size() && text_[at_] != ',' && !atLineEnd()) {
            problems_.add(line_, column, "text after the closing quote");
            skipRestOfLine();
            return false;
        }
        return true;
    }

    std::string_view text_;
    Problems& problems_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
};

// Where the name and each input stand in the header's columns.
struct Columns {
    std::size_t count = 0;
    std::size_t name = 0;
    std::array<std::size_t, kInputCount> inputs{};
    std::vector<std::string> titles;
};

// Appended piece by piece: GCC 12 warns falsely (-Wrestrict) at -O3 on "literal" + string.
std::string quoted(std::string_view title) {
    std::string text(1, '"');
    text += title;
    text += '"';
    return text;
}

// Every column the rows need must be there, once; other columns are ignored.
std::optional<Columns> readHeader(const Row& header, Problems& problems) {
    Columns columns;
    columns.count = header.fields.size();
    for (const Field& field : header.fields)
        columns.titles.push_back(field.text);
    const auto find = [&](std::string_view title, std::size_t& where) {
        const auto first = std::find(columns.titles.begin(), columns.titles.end(), title);
        if (first == columns.titles.end()) return false;
        where = static_cast<std::size_t>(first - columns.titles.begin());
        const auto second = std::find(first + 1, columns.titles.end(), title);
        if (second != columns.titles.end())
            problems.add(header.line, static_cast<std::size_t>(second - columns.titles.begin()) + 1,
                         "a second column " + quoted(title));
        return true;
    };
    std::string missing;
    if (!find(kNameTitle, columns.name)) missing += quoted(kNameTitle);
    for (std::size_t i = 0; i < kInputCount; ++i) {
        if (!find(inputTable()[i].id, columns.inputs[i]))
            missing += (missing.empty() ? "" : ", ") + quoted(inputTable()[i].id);
    }
    if (!missing.empty()) problems.add(header.line, 0, "no column " + missing);
    return missing.empty() ? std::optional<Columns>(columns) : std::nullopt;
}

// The box's verdict on a typed text, on one line: the position, or why it is refused.
struct Verdict {
    std::int32_t position = 0;
    std::optional<std::string> refusal;
};

Verdict typedInto(const InputDef& def, const std::string& text, const LocaleFormat& plain) {
    if (text.empty()) return {0, "no value"};
    const TypedCheck check = checkTyped(def, text, plain);
    switch (check.outcome) {
    case TypedCheck::Outcome::accepted:
        return {check.position, std::nullopt};
    case TypedCheck::Outcome::outOfRange:
        return {0, std::string(def.invalidLine) + ", " + std::string(def.rangeLine)};
    case TypedCheck::Outcome::notANumber:
    case TypedCheck::Outcome::overflow:
        break;
    }
    return {0, check.error};
}

void readCase(const Row& row, const Columns& columns, const LocaleFormat& plain, RangeSet ranges,
              Problems& problems, CaseImport& import) {
    if (row.fields.size() != columns.count) {
        problems.add(row.line, 0,
                     std::to_string(row.fields.size()) + " fields where the header has " +
                         std::to_string(columns.count));
        return;
    }
    ImportedCase imported{row.line, {row.fields[columns.name].text, {}}};
    bool refused = false;
    const std::string& name = imported.namedCase.name;
    if (name.empty()) {
        problems.add(row.line, columns.name + 1, "Please enter a name", std::string(kNameTitle));
        refused = true;
    }
    // A control character in the name is stored as "?", as saving stores it, and told.
    for (std::size_t i = 0; i < row.fields.size(); ++i) {
        if (row.fields[i].text.find(kByteOrderMark) != std::string::npos) {
            problems.add(row.fields[i].line, i + 1,
                         "a byte order mark, which may stand only at the very start of the file",
                         columns.titles[i]);
            refused = true;
        }
    }
    for (std::size_t i = 0; i < kInputCount; ++i) {
        const InputDef& def = inputTable(ranges)[i];
        const Field& field = row.fields[columns.inputs[i]];
        const Verdict verdict = typedInto(def, field.text, plain);
        imported.namedCase.inputs.positions[i] = verdict.position;
        if (verdict.refusal) {
            problems.add(field.line, columns.inputs[i] + 1, *verdict.refusal, std::string(def.id));
            refused = true;
        }
    }
    if (!refused) import.cases.push_back(std::move(imported));
}

} // namespace

std::string visibleEscapes(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const utf8::Decoded decoded = utf8::decodeUtf8(text, at);
        if (decoded.length > 0 && !utf8::isControlAt(text, at)) {
            out.append(text.substr(at, decoded.length));
            at += decoded.length;
            continue;
        }
        const bool c1 = decoded.length == 2; // a control character of two bytes: U+0080..U+009F
        const auto value =
            static_cast<unsigned>(c1 ? decoded.cp : static_cast<unsigned char>(text[at]));
        out += c1 ? "\\u00" : "\\x";
        out += kHex[value >> 4];
        out += kHex[value & 0xF];
        at += c1 ? 2 : 1;
    }
    return out;
}

std::string ImportProblem::text() const {
    std::string where = "line " + std::to_string(line);
    if (column > 0) where += ", column " + std::to_string(column);
    if (!columnTitle.empty()) where += " (" + columnTitle + ")";
    return visibleEscapes(where + ": " + message);
}

std::vector<std::string> CaseImport::problemTexts() const {
    std::vector<std::string> texts;
    for (const ImportProblem& problem : problems)
        texts.push_back(problem.text());
    if (problemCount > problems.size())
        texts.push_back("... and " + std::to_string(problemCount - problems.size()) +
                        " more problems");
    return texts;
}

std::string CaseImport::refusalSummary(std::string_view source) const {
    return "Nothing was imported: " + std::to_string(problemCount) +
           (problemCount == 1 ? " problem in " : " problems in ") + std::string(source);
}

CaseImport readCaseCsv(std::string_view text, RangeSet ranges) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    CaseImport import;
    Problems problems(import);
    CsvReader reader(text, problems);
    const LocaleFormat plain = plainNumberFormat();
    const std::optional<Row> header = reader.next();
    // A first line that broke the quoting rules was skipped: what came next is no header.
    const bool headerFirst = import.problemCount == 0;
    const std::optional<Columns> columns =
        header && headerFirst ? readHeader(*header, problems) : std::nullopt;
    if (!header && headerFirst) problems.add(1, 0, "no header line");
    // Without the columns the rows cannot be checked, but their quoting still can.
    while (const std::optional<Row> row = reader.next()) {
        if (columns) readCase(*row, *columns, plain, ranges, problems, import);
    }
    if (import.refused()) import.cases.clear();
    return import;
}

ImportedRecords importedRecords(const CaseImport& import) {
    ImportedRecords out;
    out.records.reserve(import.cases.size());
    for (const ImportedCase& imported : import.cases) {
        out.records.push_back(makeCaseRecord(imported.namedCase.name, imported.namedCase.inputs));
        if (out.records.back().name() != imported.namedCase.name)
            out.notices.push_back("line " + std::to_string(imported.line) + ": " +
                                  renamedNotice(out.records.back()));
    }
    return out;
}

std::string renamedNotice(const CaseRecord& stored) {
    return "Saved as '" + visibleName(stored.name()) +
           "': a name keeps its first 30 characters, and characters outside Windows-1252 are "
           "stored as '?'";
}

} // namespace varelto
