#pragma once
// The first column of a table held in place while the others scroll sideways: a second view
// over the same model and selection, laid over the table's first column. Its vertical scrolling
// follows the table's, a click on its title sorts the table by that column, and its cells act as
// the table's own (activated() is the table's signal).
//
//   auto* names = new FrozenColumn(casesTable); // after the table has its model

#include <QTableView>

namespace varelto {

class FrozenColumn : public QTableView {
  public:
    explicit FrozenColumn(QTableView* table);

    // Follows the table's first column: its width, the header's height, the viewport's.
    void follow();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QTableView* table_;
};

} // namespace varelto
