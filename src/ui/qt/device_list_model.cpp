/*
 * Presents a TDeviceList as a four-column Qt table. The list calls this object's observer hooks
 * around each insert, remove, move, change, reset and resort, and each hook becomes the matching
 * Qt model notification. Row marks such as unreachable and address clash come from MarkRows with
 * the adapters and sightings given to SetMarkSources. They are kept by trimmed MAC, so they follow
 * a device when rows move. Content changes re-arm a single-shot timer, so bursts cost one
 * recomputation. data serves the display text, a tooltip with the MAC and the mark texts, a
 * warning icon, a clash background and a bit-flag role.
 */
#include "ui/qt/device_list_model.h"

#include "discovery/qt/report_texts.h"
#include "util/qt/device_text.h"
#include "util/text.h"

#include <QApplication>
#include <QColor>
#include <QStyle>

namespace ipcam {

namespace {

// More changed rows than this repaint the whole list at once.
constexpr std::size_t kRowsRepaintedOneByOne = 64;

// The background used for every column of a row whose marks report a clash.
const QColor kClashBackground(255, 214, 214);

} // namespace

TDeviceListModel::TDeviceListModel(TDeviceList& list, QObject* parent)
    : QAbstractTableModel(parent), FList(list),
      // Built-in captions; the packs give the first three ("Mode", "Name", "IP"), none the port's.
      FHeaders{QStringLiteral("类型"), QStringLiteral("名称"), QStringLiteral("IP地址"), QStringLiteral("端口")}
{
    // Registers for the list's notifications. The destructor unregisters, so the list never calls
    // a freed model.
    FList.SetObserver(this);
    FMarksTimer.setSingleShot(true);
    // Marks stay off until SetMarkSources is called, so the timer does nothing before then.
    FMarksTimer.setInterval(kMarksDelayMs);
    connect(&FMarksTimer, &QTimer::timeout, this, &TDeviceListModel::RefreshMarks);
}

// Marks are computed at once here. Later list changes only schedule them again. The sightings are
// held by pointer, not copied.
void TDeviceListModel::SetMarkSources(std::vector<TNET_CARD> adapters, const TSightings* sightings)
{
    FAdapters = std::move(adapters);
    FSightings = sightings;
    FMarksOn = true;
    FUnreachableIcon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    RefreshMarks();
}

void TDeviceListModel::ScheduleMarks()
{
    // A running timer is not restarted. A steady stream of changes therefore still refreshes
    // within kMarksDelayMs of the first one rather than being postponed.
    if (FMarksOn && !FMarksTimer.isActive())
        FMarksTimer.start();
}

void TDeviceListModel::RefreshMarks()
{
    // Stopping the timer lets a direct call cancel a refresh that is already pending.
    FMarksTimer.stop();
    if (!FMarksOn)
        return;
    // MarkRows gives one entry per list row, in row order. Only marked rows are kept, and if two
    // rows share a MAC, emplace keeps the first.
    const std::vector<TRowMarks> marks = MarkRows(FList, FAdapters, FSightings);
    std::unordered_map<std::string, TRowMarks> next;
    for (std::size_t row = 0; row < marks.size(); ++row)
        if (marks[row].Marked())
            next.emplace(Trim(FList.At(row).Mac), marks[row]);
    // The rows whose marks changed are repainted: gone, new or different.
    std::vector<std::string> changed;
    // For example, old marks {A, B} and new marks {B', C} repaint A (gone), B (if B' differs) and
    // C (new), which is three rows.
    for (const auto& [mac, old] : FMarks) {
        const auto now = next.find(mac);
        if (now == next.end() || !(now->second == old))
            changed.push_back(mac);
    }
    for (const auto& [mac, now] : next)
        if (FMarks.find(mac) == FMarks.end())
            changed.push_back(mac);
    FMarks = std::move(next);
    // An empty list has no valid index to repaint.
    if (changed.empty() || FList.Count() == 0)
        return;
    // More than kRowsRepaintedOneByOne changes send one notification covering the whole table
    // instead of one per row.
    if (changed.size() > kRowsRepaintedOneByOne) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
        return;
    }
    // A MAC whose row has since been removed has no index and is skipped.
    for (const std::string& mac : changed)
        if (const std::optional<std::size_t> row = FList.IndexOfMac(mac))
            emit dataChanged(index(static_cast<int>(*row), 0), index(static_cast<int>(*row), kColumnCount - 1));
}

const TRowMarks* TDeviceListModel::MarksOf(std::size_t row) const
{
    // An empty mark map skips the trim and the lookup for every cell.
    if (row >= FList.Count() || FMarks.empty())
        return nullptr;
    const auto it = FMarks.find(Trim(FList.At(row).Mac));
    return it == FMarks.end() ? nullptr : &it->second;
}

TDeviceListModel::~TDeviceListModel() { FList.SetObserver(nullptr); }

int TDeviceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FList.Count());
}

int TDeviceListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant TDeviceListModel::data(const QModelIndex& index, int role) const
{
    // Indexes outside the list or columns give an empty value.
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
    // The display role never needs marks, so the lookup is skipped for it.
    const TRowMarks* marks = role == Qt::DisplayRole ? nullptr : MarksOf(static_cast<std::size_t>(index.row()));
    switch (role) {
    case Qt::ToolTipRole: {
        // The tooltip is the MAC followed by one line per mark text.
        QString tip = DeviceText(d.Mac);
        if (marks)
            for (const QString& text : MarkTexts(d, *marks))
                tip += QLatin1Char('\n') + text;
        return tip;
    }
    case Qt::DecorationRole:
        if (marks && !marks->Reachable && index.column() == kColumnFamily)
            return FUnreachableIcon;
        break;
    case Qt::BackgroundRole:
        if (marks && marks->Clash())
            return kClashBackground;
        break;
    case kMarksRole:
        // For example, an unreachable row with a clash gives kMarkUnreachable | kMarkClash, and an
        // unmarked row gives 0.
        return marks ? (marks->Reachable ? 0 : kMarkUnreachable) | (marks->Clash() ? kMarkClash : 0) : 0;
    default:
        break;
    }
    return {};
}

QVariant TDeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display captions are held here, and setHeaderData lets pack texts replace
    // them. Other requests go to the base class.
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

void TDeviceListModel::EndInsertRow()
{
    endInsertRows();
    // After inserts, removals, changes and resets the marks are rescheduled, because a clash can
    // depend on other rows.
    ScheduleMarks();
}

void TDeviceListModel::BeginRemoveRow(std::size_t at)
{
    beginRemoveRows({}, static_cast<int>(at), static_cast<int>(at));
}

void TDeviceListModel::EndRemoveRow()
{
    endRemoveRows();
    ScheduleMarks();
}

void TDeviceListModel::BeginMoveRow(std::size_t from, std::size_t to)
{
    // Qt names the row before which the moved row lands, counted before the move.
    const int destination = static_cast<int>(to > from ? to + 1 : to);
    beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, destination);
}

// Moves and resorts schedule no marks, because marks are keyed by MAC and follow their row.
void TDeviceListModel::EndMoveRow() { endMoveRows(); }

void TDeviceListModel::RowChanged(std::size_t at)
{
    const int row = static_cast<int>(at);
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
    ScheduleMarks();
}

void TDeviceListModel::BeginReset() { beginResetModel(); }

void TDeviceListModel::EndReset()
{
    endResetModel();
    ScheduleMarks();
}

void TDeviceListModel::BeginResort() { emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint); }

void TDeviceListModel::EndResort(const std::vector<std::size_t>& newIndexOfOld)
{
    // Persistent indexes, such as the selection, are remapped through newIndexOfOld. For example,
    // with {2, 0, 1}, an index on row 0 moves to row 2. A row beyond the mapping becomes invalid.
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

// These hooks only forward the list's notifications as the model's own signals.
void TDeviceListModel::DeviceCountChanged(std::size_t count) { emit CountChanged(static_cast<int>(count)); }

void TDeviceListModel::SelectedDeviceChanged() { emit SelectedRecordChanged(); }

void TDeviceListModel::SelectionChanged() { emit RowSelectionChanged(); }

} // namespace ipcam
