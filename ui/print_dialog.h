#pragma once
// The print dialog of the report: the user picks a printer and a number of copies. Page
// ranges, a page set (odd or even pages), printing a selection or the current page and
// printing to a file are not offered: the report is one page.

class QPrintDialog;

namespace varelto {

void offerPrinterAndCopiesOnly(QPrintDialog& dialog);

} // namespace varelto
