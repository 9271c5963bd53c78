// Opens varelto.dat in the working directory, lists its cases (which plays back a journal left
// beside it), with the argument "save" saves a case "Probe", and prints "opened" or "<code>
// <message>".
#include "cases/case_store.h"

#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    varelto::CaseStore store;
    try {
        store.openCaseFile();
        store.listCaseNames();
        if (argc > 1 && std::string_view(argv[1]) == "save")
            store.appendCase(varelto::makeCaseRecord("Probe", {}));
        store.closeCaseFile();
        std::cout << "opened\n";
    } catch (const varelto::IoError& e) {
        std::cout << e.code() << ' ' << e.what() << '\n';
        return 1;
    }
    return 0;
}
