#include "interchange/case_rows.h"

#include "model/budget.h"
#include "model/inputs.h"
#include "model/utf8.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varelto {

namespace {

using utf8::isC1At;
using utf8::isControlAt;

// A field with any control character is quoted too, so that no reader takes a bare one for
// part of the layout; the bytes themselves are kept (CSV has no escapes).
void appendCsvField(std::string& line, std::string_view text) {
    bool quote = false;
    for (std::size_t at = 0; at < text.size() && !quote; ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // Most fields are numbers: one comparison rules out nearly every byte.
        if (byte > ',' && byte != 0x7F && byte != 0xC2) continue;
        quote = byte == ',' || byte == '"' || isControlAt(text, at);
    }
    if (!quote) {
        line += text;
        return;
    }
    line += '"';
    for (char c : text) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

// The number texts of files: plain numbers; the inputs' exact decimals, looked up once.
struct PlainNumbers {
    PlainNumbers() {
        for (std::size_t i = 0; i < kInputCount; ++i)
            decimals[i] = shownDecimals(inputTable()[i]);
    }
    LocaleFormat format = plainNumberFormat();
    NumberText exact{format.decimalSeparator};
    std::array<int, kInputCount> decimals{};
};

// One record's fields in key order: name, the inputs' shown values, the results, the error.
// The results are absent where the recalculation stopped; the error only where it failed.
// The numbers are written straight into the writer's line.
class RowFields {
  public:
    RowFields(const CaseRecord& record, const PlainNumbers& plain, RangeSet ranges)
        : plain_(plain), name_(record.name()), inputs_(clampedInputs(record.inputs(), ranges)),
          results_(budgetValues(inputs_)) {}

    const std::string& name() const { return name_; }
    void appendInput(std::string& line, std::size_t i) const {
        plain_.exact.appendExact(line, inputs_.positions[i], plain_.decimals[i]);
    }
    // Nothing appended (false) where the recalculation stopped before this result, and for
    // every result when it failed.
    bool appendResult(std::string& line, std::size_t i) const {
        if (results_.failure || !results_.computed[i]) return false;
        appendResultText(line, static_cast<OutputId>(i), results_.values[i], plain_.format,
                         Padding::none);
        return true;
    }
    std::optional<std::string_view> error() const {
        if (!results_.failure) return std::nullopt;
        return failureMessage(results_.failure->kind);
    }

  private:
    const PlainNumbers& plain_;
    std::string name_;
    BudgetInputs inputs_;
    BudgetValues results_;
};

std::vector<std::string> headerKeys() {
    std::vector<std::string> keys{"name"};
    for (const InputDef& def : inputTable())
        keys.emplace_back(def.id);
    for (const OutputDef& output : outputTable())
        keys.emplace_back(output.id);
    keys.emplace_back("error");
    return keys;
}

// Rows as CRLF-ended lines of RFC 4180 fields under a header line of the keys.
class CsvWriter {
  public:
    explicit CsvWriter(const TextSink& out) : out_(out) {
        const std::vector<std::string> keys = headerKeys();
        for (std::size_t i = 0; i < keys.size(); ++i)
            field(keys[i], i > 0);
        finishLine();
    }
    void row(const RowFields& fields) {
        field(fields.name(), false);
        // Plain numbers (digits, a period, a minus sign) never need quotes.
        for (std::size_t i = 0; i < kInputCount; ++i)
            fields.appendInput(line_ += ',', i);
        for (std::size_t i = 0; i < kOutputCount; ++i)
            fields.appendResult(line_ += ',', i);
        field(fields.error().value_or(""));
        finishLine();
    }
    void finish() {}

  private:
    void field(std::string_view text, bool comma = true) {
        if (comma) line_ += ',';
        appendCsvField(line_, text);
    }
    void finishLine() {
        line_ += "\r\n";
        out_(line_);
        line_.clear();
    }

    const TextSink& out_;
    std::string line_;
};

// An array of one object per row, the keys in a fixed order:
//   [
//    {"name": "Steers", "rationCharge": 120, ..., "error": null}
//   ]
class JsonWriter {
  public:
    explicit JsonWriter(const TextSink& out) : out_(out) {
        for (const std::string& key : headerKeys())
            prefixes_.push_back(jsonString(key) + ": ");
        out_("[");
    }
    void row(const RowFields& fields) {
        line_ = rows_++ > 0 ? ",\n {" : "\n {";
        std::size_t k = 0;
        // The key of the next field, its value to follow.
        auto key = [&]() -> std::string& {
            if (k > 0) line_ += ", ";
            line_ += prefixes_[k];
            ++k;
            return line_;
        };
        key() += jsonString(fields.name());
        for (std::size_t i = 0; i < kInputCount; ++i)
            fields.appendInput(key(), i);
        for (std::size_t i = 0; i < kOutputCount; ++i)
            if (!fields.appendResult(key(), i)) line_ += "null";
        const auto error = fields.error();
        key() += error ? jsonString(*error) : "null";
        line_ += '}';
        out_(line_);
    }
    void finish() { out_(rows_ == 0 ? "]\n" : "\n]\n"); }

  private:
    const TextSink& out_;
    std::vector<std::string> prefixes_;
    std::string line_;
    std::size_t rows_ = 0;
};

} // namespace

struct CaseRowWriter::Impl {
    Impl(ExportFormat format, TextSink out) : sink(std::move(out)) {
        if (format == ExportFormat::csv)
            csv.emplace(sink);
        else
            json.emplace(sink);
    }
    TextSink sink;
    PlainNumbers plain;
    std::optional<CsvWriter> csv;
    std::optional<JsonWriter> json;
};

CaseRowWriter::CaseRowWriter(ExportFormat format, TextSink out, RangeSet ranges)
    : impl_(std::make_unique<Impl>(format, std::move(out))), ranges_(ranges) {}

CaseRowWriter::~CaseRowWriter() = default;

void CaseRowWriter::row(const CaseRecord& record) {
    const RowFields fields(record, impl_->plain, ranges_);
    if (impl_->csv)
        impl_->csv->row(fields);
    else
        impl_->json->row(fields);
}

void CaseRowWriter::finish() {
    if (impl_->csv)
        impl_->csv->finish();
    else
        impl_->json->finish();
}

std::string csvField(std::string_view text) {
    std::string field;
    appendCsvField(field, text);
    return field;
}

// Every control character is escaped, DEL and C1 included (JSON requires it only below
// U+0020): "a\u0007b", "\u009b".
std::string jsonString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (isControlAt(text, at)) {
            const unsigned code = isC1At(text, at)
                                      ? static_cast<unsigned char>(text[++at]) // U+0080..U+009F
                                      : static_cast<unsigned char>(c);
            quoted += "\\u00";
            quoted += kHex[code >> 4];
            quoted += kHex[code & 0xF];
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

LocaleFormat plainNumberFormat() {
    LocaleFormat plain;
    plain.currencySymbol = "";
    plain.positiveCurrencyFormat = 0; // "1"
    plain.negativeCurrencyFormat = 1; // "-1"
    plain.thousandSeparator = "";
    plain.decimalSeparator = ".";
    return plain;
}

} // namespace varelto
