/*
 * Filters the device list for the view by a search text without touching the list itself.
 * SetFilterText stores the trimmed text and re-filters only when it changed. filterAcceptsRow
 * reads the source list by row and asks the static Matches, which checks the shown caption, name,
 * IP and MAC, and then a separator-free, upper-case form of the MAC.
 */
#include "ui/qt/device_filter_model.h"

#include "ui/qt/device_list_model.h"
#include "util/qt/device_text.h"
#include "util/text.h"

namespace ipcam {

TDeviceFilterModel::TDeviceFilterModel(TDeviceListModel& source, QObject* parent)
    : QSortFilterProxyModel(parent), FSource(source)
{
    setSourceModel(&source);
    setDynamicSortFilter(true); // rows are hidden and shown again as answers change them
}

void TDeviceFilterModel::SetFilterText(const QString& text)
{
    // Retyping the same text or adding blanks around it skips the re-filter.
    const QString trimmed = text.trimmed();
    if (trimmed == FText)
        return;
    FText = trimmed;
    invalidateFilter();
}

bool TDeviceFilterModel::Matches(const TDevInfo& d, const QString& text)
{
    // An empty filter shows every row.
    if (text.isEmpty())
        return true;
    const std::string_view caption = FamilyCaption(d.DevType);
    for (const QString& shown : {QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())),
                                 DeviceText(d.Name), DeviceText(d.IP), DeviceText(d.Mac)})
        if (shown.contains(text, Qt::CaseInsensitive))
            return true;
    // A MAC typed with or without separators finds it in any form the device sent.
    QString key = text.toUpper();
    // For example, "00:1a-2B" becomes "001A2B" and is compared with the trimmed MAC after
    // NormalizeMac. A text made only of separators leaves an empty key, which does not match.
    key.remove(QLatin1Char(':')).remove(QLatin1Char('-'));
    return !key.isEmpty() && QString::fromStdString(NormalizeMac(TrimView(d.Mac))).contains(key);
}

bool TDeviceFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // Only top-level rows inside the list count. Anything else is hidden rather than read out of
    // range.
    if (sourceParent.isValid() || sourceRow < 0 || static_cast<std::size_t>(sourceRow) >= FSource.List().Count())
        return false;
    return Matches(FSource.List().At(static_cast<std::size_t>(sourceRow)), FText);
}

} // namespace ipcam
