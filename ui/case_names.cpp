/*
 * Keeps names end to end in one buffer with an end offset for each, and serves them to Qt views as
 * a list that may begin with one fixed item. A row becomes a name index by taking off that item's
 * offset of 0 or 1. The model holds a reference to its CaseNames, which must outlive it, and
 * refresh() has to follow a change there.
 */
#include "ui/case_names.h"

#include "interchange/case_record.h"
#include "ui/controls.h"

namespace varelto {

void CaseNames::clear() {
    buffer_.clear();
    buffer_.shrink_to_fit();
    ends_.clear();
    ends_.shrink_to_fit();
}

void CaseNames::add(std::string_view nameBytes) {
    buffer_.append(nameBytes);
    ends_.push_back(static_cast<std::uint32_t>(buffer_.size()));
}

std::string_view CaseNames::bytes(int i) const {
    // A name begins where the one before it ends: after "AB" and "CDE" the ends are 2 and 5, so
    // name 1 is the 3 bytes from offset 2.
    const std::uint32_t begin = i == 0 ? 0 : ends_[static_cast<std::size_t>(i) - 1];
    return std::string_view(buffer_).substr(begin, ends_[static_cast<std::size_t>(i)] - begin);
}

CaseNameModel::CaseNameModel(const CaseNames& names, QString leadingItem, QObject* parent)
    : QAbstractListModel(parent), names_(names), leadingItem_(std::move(leadingItem)),
      offset_(leadingItem_.isEmpty() ? 0 : 1) {}

int CaseNameModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : names_.size() + offset_;
}

QVariant CaseNameModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    if (index.row() < offset_) return leadingItem_;
    return qs(visibleName(name(index.row())));
}

std::string CaseNameModel::name(int row) const {
    if (row < offset_) return leadingItem_.toStdString();
    return cp1252ToUtf8(names_.bytes(row - offset_));
}

void CaseNameModel::refresh() {
    beginResetModel();
    endResetModel();
}

} // namespace varelto
