// Opens varelto.dat in the working directory, lists its cases (which plays back a journal left
// beside it) and prints "opened" or "<code> <message>".
#include "cases/case_store.h"

#include <iostream>

int main() {
    varelto::CaseStore store;
    try {
        store.openCaseFile();
        store.listCaseNames();
        store.closeCaseFile();
        std::cout << "opened\n";
    } catch (const varelto::IoError& e) {
        std::cout << e.code() << ' ' << e.what() << '\n';
        return 1;
    }
    return 0;
}
