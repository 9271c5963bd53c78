#pragma once
// The OPEN and DELETE lists of the Files panel. The names of the case file are kept as their
// stored bytes, end to end in one buffer, and turned into text only for the rows a view asks
// for, so that listing a file of a million cases costs one pass over it and about 30 bytes a
// name. Shown texts are the names as people see them (control characters as U+FFFD); name()
// gives the name itself, to find its records again.

#include <QAbstractListModel>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varelto {

class CaseNames {
  public:
    void clear();
    void add(std::string_view nameBytes);
    int size() const { return static_cast<int>(ends_.size()); }
    std::string_view bytes(int i) const;

  private:
    std::string buffer_;
    std::vector<std::uint32_t> ends_;
};

// A list over CaseNames, optionally headed by a fixed first item ("CLICK TO CLOSE").
class CaseNameModel : public QAbstractListModel {
  public:
    CaseNameModel(const CaseNames& names, QString leadingItem, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The UTF-8 name of a row, as the case store takes it.
    std::string name(int row) const;
    // Tells the views that the names changed.
    void refresh();

  private:
    const CaseNames& names_;
    QString leadingItem_;
    int offset_;
};

} // namespace varelto
