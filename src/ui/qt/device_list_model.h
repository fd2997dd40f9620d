#pragma once
// The device list as an item model: four columns (family caption, name, IP, HTTP port), one row
// per listed device in the list's display order. It follows the list's row events, so a view
// keeps its scroll position and selection while answers are merged; it never resets per answer.

#include "discovery/device_list.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace ipcam {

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
};

} // namespace ipcam
