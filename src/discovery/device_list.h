#pragma once
// The device list: one row per device, identified by its trimmed MAC text, refreshed by each
// matching answer, aged once per search tick, kept sorted by the chosen column.

#include "discovery/dev_info.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam {

// Row-level notifications, in the begin/end pairs an item model needs. Indices are display
// rows. A move names the row's index before the move and its index once it has moved.
class IDeviceListObserver {
public:
    virtual ~IDeviceListObserver() = default;
    virtual void BeginInsertRow(std::size_t /*at*/) {}
    virtual void EndInsertRow() {}
    virtual void BeginRemoveRow(std::size_t /*at*/) {}
    virtual void EndRemoveRow() {}
    virtual void BeginMoveRow(std::size_t /*from*/, std::size_t /*to*/) {}
    virtual void EndMoveRow() {}
    virtual void RowChanged(std::size_t /*at*/) {}
    virtual void BeginReset() {}
    virtual void EndReset() {}
    // The whole list was sorted anew: the row that was at index i is now at newIndexOfOld[i].
    virtual void BeginResort() {}
    virtual void EndResort(const std::vector<std::size_t>& /*newIndexOfOld*/) {}
    virtual void DeviceCountChanged(std::size_t /*count*/) {}
    // The record of the selected row was replaced by a merge.
    virtual void SelectedDeviceChanged() {}
    // The selected row is another one, or none (see SelectedIndex).
    virtual void SelectionChanged() {}
};

// Lookup of a listed device by its exact MAC text, for parsers that complete a listed record.
class IMacLookup {
public:
    virtual ~IMacLookup() = default;
    virtual const TDevInfo* FindDeviceByMac(std::string_view mac) const = 0;
};

constexpr int kColumnFamily = 0;
constexpr int kColumnName = 1;
constexpr int kColumnIP = 2;
constexpr int kColumnPort = 3;
constexpr int kColumnCount = 4;
constexpr std::int32_t kRowLifetime = 10; // search ticks without an answer before a row goes

class TDeviceList final : public IMacLookup {
public:
    TDeviceList();
    ~TDeviceList() override;
    TDeviceList(const TDeviceList&) = delete;
    TDeviceList& operator=(const TDeviceList&) = delete;

    void SetObserver(IDeviceListObserver* observer) { FObserver = observer; }

    // Merges one answer; true only when a new row was added.
    bool AddOrUpdateDevice(const TDevInfo& device);
    // The row whose MAC equals `mac` exactly (case-sensitive, not trimmed).
    const TDevInfo* FindDeviceByMac(std::string_view mac) const override;
    void ClearDeviceList();
    // One search tick: every row but the video-server library's loses a unit of lifetime.
    void AgeDevices();
    void ShowDeviceCount();

    std::size_t Count() const { return FRows.size(); }
    const TDevInfo& At(std::size_t row) const { return FRows[row]->Info; }
    // The display row of the device whose trimmed MAC equals the trimmed `mac`.
    std::optional<std::size_t> IndexOfMac(std::string_view mac) const;
    // Removes one row (a configured device); false when the index is out of range.
    bool RemoveRow(std::size_t row);

    int SortColumn() const { return FSortColumn; }
    bool SortAscending() const { return FSortAscending; }
    // A click on the sort column turns the direction; on another column sorts it ascending.
    void ListViewColumnClick(int column);
    void SortBy(int column, bool ascending);

    std::optional<std::size_t> SelectedIndex() const;
    const TDevInfo* SelectedDevice() const;
    void Select(std::optional<std::size_t> row);
    // Selects the first row when none is selected and the list has rows; true when it did.
    bool SelectFirstIfNone();

private:
    struct TRow {
        TDevInfo Info;
        std::string Key;        // trimmed Mac
        std::uint64_t Seq = 0;  // order of listing, which breaks ties between equal sort keys
    };
    // Rows by trimmed MAC: open addressing over one array, so that a lookup touches one slot
    // and the row it names.
    class TMacIndex {
    public:
        TRow* Find(std::string_view key) const;
        void Insert(TRow* row);
        void Erase(const TRow* row);
        void Clear();

    private:
        struct TSlot {
            std::size_t Hash = 0;
            TRow* Row = nullptr;
        };
        void Grow();
        std::vector<TSlot> FSlots;
        std::size_t FCount = 0;
    };

    int CompareKeys(const TRow& a, const TRow& b) const;
    bool RowBefore(const TRow& a, const TRow& b) const;
    std::size_t InsertPosition(const TRow& row) const;
    std::size_t IndexOf(const TRow* row) const;
    void RemoveAt(std::size_t index);
    void PurgeRowsWithoutMac();
    void Resort();

    std::vector<std::unique_ptr<TRow>> FRows; // display order
    TMacIndex FByKey;                          // rows with a non-empty key
    std::vector<TRow*> FWithoutMac;            // rows whose MAC is empty once trimmed
    TRow* FSelected = nullptr;
    std::uint64_t FNextSeq = 0;
    int FSortColumn = kColumnIP;
    bool FSortAscending = true;
    IDeviceListObserver* FObserver = nullptr;
};

} // namespace ipcam
