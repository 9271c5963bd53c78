// Prints the window's layout table as JSON, for tools that drive the real window from outside
// (the end-to-end tests): every control's rectangle in the window's client area in design
// units, the input rows with their spinner ranges, and the inputs of the start-up scaling.
//
//   varelto-layout > layout.json
//   {"client": {"width": 1021, "height": 751}, "scaleDenominator": 105,
//    "controls": {"Button4": {"parent": "Form1", "left": 920, "top": 626, ...}, ...},
//    "inputs": [{"id": "rationCharge", "edit": "rationChargeEdit", ...}, ...]}

#include "ui/layout.h"

#include <cstdio>
#include <string>

namespace {

using namespace varelto;

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

std::string controlJson(const ControlRow& r) {
    const DesignBox box = windowRect(r);
    return quoted(r.name) + ": {\"parent\": " + quoted(row(r.parent).name) +
           ", \"left\": " + std::to_string(box.left) + ", \"top\": " + std::to_string(box.top) +
           ", \"width\": " + std::to_string(box.width) +
           ", \"height\": " + std::to_string(box.height) + "}";
}

std::string inputJson(int i) {
    const auto id = static_cast<InputId>(i);
    const InputDef& def = inputTable()[i];
    return "{\"id\": " + quoted(def.id) +
           ", \"edit\": " + quoted(inputRow(id, InputPart::edit).name) +
           ", \"spinner\": " + quoted(inputRow(id, InputPart::spinner).name) +
           ", \"caption\": " + quoted(inputRow(id, InputPart::caption).name) +
           ", \"minPos\": " + std::to_string(def.minPos) +
           ", \"maxPos\": " + std::to_string(def.maxPos) +
           ", \"smallStep\": " + std::to_string(def.arrowStep) +
           ", \"defaultPos\": " + std::to_string(def.defaultPos) + "}";
}

} // namespace

int main() {
    const ControlRow& form = row(Control::form);
    std::string out = "{\"client\": {\"width\": " + std::to_string(form.width) +
                      ", \"height\": " + std::to_string(form.height) +
                      "},\n \"scaleDenominator\": " + std::to_string(kScaleDenominator) +
                      ",\n \"controls\": {";
    const char* separator = "\n  ";
    for (const ControlRow& r : layoutTable()) {
        if (r.kind == Kind::form || r.kind == Kind::sheet) continue; // no rectangle of its own
        out += separator + controlJson(r);
        separator = ",\n  ";
    }
    out += "},\n \"inputs\": [";
    for (int i = 0; i < kInputCount; ++i)
        out += (i ? ",\n  " : "\n  ") + inputJson(i);
    out += "]}\n";
    return std::fputs(out.c_str(), stdout) < 0 ? 1 : 0;
}
