#pragma once
// The device list as an item model: four columns (family caption, name, IP, HTTP port), one row
// per listed device in the list's display order. It follows the list's row events, so a view
// keeps its scroll position and selection while answers are merged; it never resets per answer.
// Rows the PC cannot reach carry a warning icon, rows whose address clashes a highlight, both
// with a tooltip that says why; these marks are worked out a little after the list changes.

#include "discovery/address_marks.h"
#include "discovery/device_list.h"
#include "discovery/sightings.h"
#include "hostnet/net_card.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>
#include <QTimer>

#include <string>
#include <unordered_map>
#include <vector>

namespace ipcam {

// The marks of a row as the model gives them under kMarksRole.
enum TRowMarkBits { kMarkUnreachable = 1, kMarkClash = 2 };
constexpr int kMarksRole = Qt::UserRole + 1;
// How long after a change of the list the marks are worked out again.
constexpr int kMarksDelayMs = 200;

class TDeviceListModel final : public QAbstractTableModel, public IDeviceListObserver {
    Q_OBJECT
public:
    // Observes `list` from now on; the list must outlive the model.
    explicit TDeviceListModel(TDeviceList& list, QObject* parent = nullptr);
    ~TDeviceListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

    TDeviceList& List() { return FList; }

    // What the marks are judged against: the PC's adapters and the sightings (may be null).
    void SetMarkSources(std::vector<TNET_CARD> adapters, const TSightings* sightings);
    // Works the marks out again soon (a change the list does not report, such as a sighting).
    void ScheduleMarks();
    // Works them out now.
    void RefreshMarks();
    // The marks of a listed row; none when it has none.
    const TRowMarks* MarksOf(std::size_t row) const;

signals:
    // The list's notifications to its owner window.
    void CountChanged(int count);
    void SelectedRecordChanged();
    void RowSelectionChanged();

private:
    void BeginInsertRow(std::size_t at) override;
    void EndInsertRow() override;
    void BeginRemoveRow(std::size_t at) override;
    void EndRemoveRow() override;
    void BeginMoveRow(std::size_t from, std::size_t to) override;
    void EndMoveRow() override;
    void RowChanged(std::size_t at) override;
    void BeginReset() override;
    void EndReset() override;
    void BeginResort() override;
    void EndResort(const std::vector<std::size_t>& newIndexOfOld) override;
    void DeviceCountChanged(std::size_t count) override;
    void SelectedDeviceChanged() override;
    void SelectionChanged() override;

    TDeviceList& FList;
    QStringList FHeaders;
    std::vector<TNET_CARD> FAdapters;
    const TSightings* FSightings = nullptr;
    bool FMarksOn = false; // marks only once their sources are given
    std::unordered_map<std::string, TRowMarks> FMarks; // marked rows by trimmed MAC
    QTimer FMarksTimer;
    QIcon FUnreachableIcon;
};

} // namespace ipcam
