#pragma once
// The rows the list view shows while the filter box holds a text: a device whose caption, name,
// IP or MAC contains it (letter case aside; a MAC also without its ":" and "-"). It hides rows
// only: the list keeps merging, ageing and sorting every device, and the view keeps its order.

#include <QSortFilterProxyModel>

namespace ipcam {

class TDeviceListModel;
struct TDevInfo;

class TDeviceFilterModel final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TDeviceFilterModel(TDeviceListModel& source, QObject* parent = nullptr);

    void SetFilterText(const QString& text);
    QString FilterText() const { return FText; }
    // Whether a device shows under `text`.
    static bool Matches(const TDevInfo& device, const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    TDeviceListModel& FSource;
    QString FText;
};

} // namespace ipcam
