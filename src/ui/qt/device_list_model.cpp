#include "ui/qt/device_list_model.h"

#include "util/qt/device_text.h"
#include "util/text.h"

namespace ipcam {

TDeviceListModel::TDeviceListModel(TDeviceList& list, QObject* parent)
    : QAbstractTableModel(parent), FList(list),
      // Built-in captions; the packs give the first three ("Mode", "Name", "IP"), none the port's.
      FHeaders{QStringLiteral("类型"), QStringLiteral("名称"), QStringLiteral("IP地址"), QStringLiteral("端口")}
{
    FList.SetObserver(this);
}

TDeviceListModel::~TDeviceListModel() { FList.SetObserver(nullptr); }

int TDeviceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FList.Count());
}

int TDeviceListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant TDeviceListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount)
        return {};
    const TDevInfo& d = FList.At(static_cast<std::size_t>(index.row()));
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case kColumnFamily: {
            const std::string_view caption = FamilyCaption(d.DevType);
            return QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size()));
        }
        case kColumnName:
            return DeviceText(d.Name);
        case kColumnIP:
            return DeviceText(d.IP);
        case kColumnPort:
            return QString::number(d.HttpPort);
        default:
            break;
        }
    }
    if (role == Qt::ToolTipRole)
        return DeviceText(d.Mac);
    return {};
}

QVariant TDeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FHeaders.size())
        return FHeaders[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool TDeviceListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= FHeaders.size())
        return false;
    FHeaders[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

void TDeviceListModel::BeginInsertRow(std::size_t at)
{
    beginInsertRows({}, static_cast<int>(at), static_cast<int>(at));
}

void TDeviceListModel::EndInsertRow() { endInsertRows(); }

void TDeviceListModel::BeginRemoveRow(std::size_t at)
{
    beginRemoveRows({}, static_cast<int>(at), static_cast<int>(at));
}

void TDeviceListModel::EndRemoveRow() { endRemoveRows(); }

void TDeviceListModel::BeginMoveRow(std::size_t from, std::size_t to)
{
    // Qt names the row before which the moved row lands, counted before the move.
    const int destination = static_cast<int>(to > from ? to + 1 : to);
    beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, destination);
}

void TDeviceListModel::EndMoveRow() { endMoveRows(); }

void TDeviceListModel::RowChanged(std::size_t at)
{
    const int row = static_cast<int>(at);
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

void TDeviceListModel::BeginReset() { beginResetModel(); }

void TDeviceListModel::EndReset() { endResetModel(); }

void TDeviceListModel::BeginResort() { emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint); }

void TDeviceListModel::EndResort(const std::vector<std::size_t>& newIndexOfOld)
{
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        const auto row = static_cast<std::size_t>(old.row());
        after.append(row < newIndexOfOld.size() ? index(static_cast<int>(newIndexOfOld[row]), old.column())
                                                : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TDeviceListModel::DeviceCountChanged(std::size_t count) { emit CountChanged(static_cast<int>(count)); }

void TDeviceListModel::SelectedDeviceChanged() { emit SelectedRecordChanged(); }

void TDeviceListModel::SelectionChanged() { emit RowSelectionChanged(); }

} // namespace ipcam
