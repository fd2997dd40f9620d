/*
 * Keeps the discovered devices as rows, one per trimmed MAC, in the order of the chosen sort
 * column. FRows owns the rows in display order. FByKey, an open-addressed hash table, and
 * FWithoutMac hold raw pointers to the same rows, so every removal goes through RemoveAt, which
 * unlinks the row from them before it is destroyed. A merge either inserts a new row at a
 * binary-searched position or moves an updated row to its new place, AgeDevices expires rows, and
 * Resort reorders them all. Each change reaches the observer as a begin/end pair, with indices in
 * display order.
 */
#include "discovery/device_list.h"

#include "util/text.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <numeric>
#include <unordered_map>

namespace ipcam {

namespace {

// One hash function serves Find, Insert and Erase, and each slot stores its result, so Grow can
// place slots again without hashing key strings.
std::size_t HashKey(std::string_view key) { return std::hash<std::string_view>{}(key); }

} // namespace

// Linear probing from the key's home slot: the first empty slot ends the search, and a slot
// matches only when both the stored hash and the row's key are equal. Insert keeps at least half
// the slots empty, so the loop always reaches an empty slot.
TDeviceList::TRow* TDeviceList::TMacIndex::Find(std::string_view key) const
{
    if (FSlots.empty())
        return nullptr;
    const std::size_t mask = FSlots.size() - 1;
    const std::size_t hash = HashKey(key);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const TSlot& slot = FSlots[i];
        if (!slot.Row)
            return nullptr;
        if (slot.Hash == hash && slot.Row->Key == key)
            return slot.Row;
    }
}

void TDeviceList::TMacIndex::Insert(TRow* row)
{
    // Grows before the count would pass half the slots. An empty table grows to 64 slots. With 32
    // rows in 64 slots, the 33rd gives 66 > 64, so the table doubles to 128. Sizes stay powers of
    // two, which makes `& mask` a valid modulo.
    if ((FCount + 1) * 2 > FSlots.size())
        Grow();
    const std::size_t mask = FSlots.size() - 1;
    const std::size_t hash = HashKey(row->Key);
    std::size_t i = hash & mask;
    // No check for an existing entry with the same key: AddOrUpdateDevice inserts only after Find
    // returned nothing for that key.
    while (FSlots[i].Row)
        i = (i + 1) & mask;
    FSlots[i] = {hash, row};
    ++FCount;
}

// Removes the row's slot and shifts later slots of the same run back, so that no lookup
// stops early at the hole.
void TDeviceList::TMacIndex::Erase(const TRow* row)
{
    if (FSlots.empty())
        return;
    const std::size_t mask = FSlots.size() - 1;
    std::size_t hole = HashKey(row->Key) & mask;
    // Searches for the row pointer itself, not its key; an empty slot means the row is not
    // indexed, and nothing changes.
    while (FSlots[hole].Row != row) {
        if (!FSlots[hole].Row)
            return;
        hole = (hole + 1) & mask;
    }
    for (std::size_t next = (hole + 1) & mask; FSlots[next].Row; next = (next + 1) & mask) {
        const std::size_t home = FSlots[next].Hash & mask;
        // The slot at `next` may fill the hole when its home is not within (hole, next].
        const bool movable = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
        // With 8 slots, hole 2 and next 3, a slot whose home is 3 stays and one whose home is 1
        // moves into 2. Across the wrap, with hole 6 and next 1, home 5 moves and home 7 stays.
        if (movable) {
            FSlots[hole] = FSlots[next];
            hole = next;
        }
    }
    // The loop stops at the first empty slot, the end of the run, and the last hole left behind is
    // cleared.
    FSlots[hole] = {};
    --FCount;
}

void TDeviceList::TMacIndex::Clear()
{
    FSlots.clear();
    FCount = 0;
}

void TDeviceList::TMacIndex::Grow()
{
    std::vector<TSlot> old = std::move(FSlots);
    FSlots.assign(old.empty() ? 64 : old.size() * 2, TSlot{});
    const std::size_t mask = FSlots.size() - 1;
    for (const TSlot& slot : old) {
        if (!slot.Row)
            continue;
        std::size_t i = slot.Hash & mask;
        while (FSlots[i].Row)
            i = (i + 1) & mask;
        FSlots[i] = slot;
    }
}

TDeviceList::TDeviceList() = default;
TDeviceList::~TDeviceList() = default;

int TDeviceList::CompareKeys(const TRow& a, const TRow& b) const
{
    // Starts at 0, so an unknown column compares all rows equal and the order falls to Seq.
    int c = 0;
    switch (FSortColumn) {
    case kColumnFamily:
        c = CompareTextNoCase(FamilyCaption(a.Info.DevType), FamilyCaption(b.Info.DevType));
        break;
    case kColumnName:
        c = CompareTextNoCase(a.Info.Name, b.Info.Name);
        break;
    case kColumnIP:
        c = CompareIP(a.Info.IP, b.Info.IP);
        break;
    case kColumnPort:
        c = a.Info.HttpPort == b.Info.HttpPort ? 0 : (a.Info.HttpPort < b.Info.HttpPort ? -1 : 1);
        break;
    default:
        break;
    }
    // Flipping the sign reverses every key order; the Seq tie-break in RowBefore comes after this
    // and is never flipped.
    return FSortAscending ? c : -c;
}

// Rows with equal keys keep the order in which they were listed, in either direction.
bool TDeviceList::RowBefore(const TRow& a, const TRow& b) const
{
    const int c = CompareKeys(a, b);
    if (c != 0)
        return c < 0;
    // FNextSeq only grows, so no two rows share a Seq and no two different rows compare equal.
    return a.Seq < b.Seq;
}

// The index before which `row` belongs. The search stays inside the list whatever the
// texts compare like (addresses of odd forms need not order consistently).
std::size_t TDeviceList::InsertPosition(const TRow& row) const
{
    std::size_t low = 0;
    std::size_t high = FRows.size();
    // Lower-bound search: it ends at the first row not before `row`. With rows on ports 80, 554
    // and 8080, a new port-554 row with a higher Seq gets index 2.
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (RowBefore(*FRows[mid], row))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

std::size_t TDeviceList::IndexOf(const TRow* row) const
{
    // When the list is ordered by RowBefore, the lower bound of a listed row is the row itself,
    // since a row is never before itself; the linear scan covers orders that are not consistent.
    const std::size_t guess = InsertPosition(*row);
    if (guess < FRows.size() && FRows[guess].get() == row)
        return guess;
    for (std::size_t i = 0; i < FRows.size(); ++i)
        if (FRows[i].get() == row)
            return i;
    assert(false && "a row of the index is missing from the display order");
    return FRows.size();
}

void TDeviceList::RemoveAt(std::size_t index)
{
    TRow* row = FRows[index].get();
    if (FObserver)
        FObserver->BeginRemoveRow(index);
    // Unlinked while the row still exists, because Erase reads row->Key; erasing from FRows below
    // destroys the row.
    if (!row->Key.empty())
        FByKey.Erase(row);
    else
        std::erase(FWithoutMac, row);
    const bool wasSelected = row == FSelected;
    if (wasSelected)
        FSelected = nullptr;
    FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(index));
    if (FObserver) {
        FObserver->EndRemoveRow();
        // The selection notice comes after EndRemoveRow, so the observer sees a list already
        // without the row.
        if (wasSelected)
            FObserver->SelectionChanged();
    }
}

// A row without a usable MAC can match no answer; it lives until the next merge.
void TDeviceList::PurgeRowsWithoutMac()
{
    while (!FWithoutMac.empty()) {
        // RemoveAt drops the last pointer from FWithoutMac, so each pass shrinks the vector and
        // the loop ends.
        const std::size_t index = IndexOf(FWithoutMac.back());
        RemoveAt(index);
    }
}

bool TDeviceList::AddOrUpdateDevice(const TDevInfo& device)
{
    if (device.DevType == DeviceFamily::dfNone || device.IP.empty())
        return false;
    // Purging first means no answer ever merges into an earlier MAC-less row.
    PurgeRowsWithoutMac();

    const std::string_view key = TrimView(device.Mac);
    // An empty trimmed MAC never consults the index, so each MAC-less answer adds a row.
    TRow* row = key.empty() ? nullptr : FByKey.Find(key);
    if (!row) {
        auto fresh = std::make_unique<TRow>();
        fresh->Info = device;
        fresh->Info.Age = kRowLifetime;
        fresh->Key = std::string(key);
        fresh->Seq = FNextSeq++;
        // Computed before insertion with a Seq above every listed one, so the row goes after all
        // rows with equal keys.
        const std::size_t at = InsertPosition(*fresh);
        if (FObserver)
            FObserver->BeginInsertRow(at);
        TRow* raw = fresh.get();
        FRows.insert(FRows.begin() + static_cast<std::ptrdiff_t>(at), std::move(fresh));
        if (raw->Key.empty())
            FWithoutMac.push_back(raw);
        else
            FByKey.Insert(raw);
        if (FObserver)
            FObserver->EndInsertRow();
        ShowDeviceCount();
        return true;
    }

    if (!SameListedFields(row->Info, device)) {
        // Must run before Info is overwritten: the binary search needs the old sort keys, which
        // match where the row sits.
        const std::size_t from = IndexOf(row);
        row->Info = device;
        row->Info.Age = kRowLifetime;
        // Find where the row belongs among the others, then move it there.
        std::unique_ptr<TRow> held = std::move(FRows[from]);
        FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(from));
        const std::size_t to = InsertPosition(*row);
        if (to != from && FObserver)
            FObserver->BeginMoveRow(from, to);
        FRows.insert(FRows.begin() + static_cast<std::ptrdiff_t>(to), std::move(held));
        if (FObserver) {
            if (to != from)
                FObserver->EndMoveRow();
            FObserver->RowChanged(to);
            if (row == FSelected)
                FObserver->SelectedDeviceChanged();
        }
    }
    // Every matching answer restarts the lifetime, even when no listed field changed.
    row->Info.Age = kRowLifetime;
    return false;
}

const TDevInfo* TDeviceList::FindDeviceByMac(std::string_view mac) const
{
    const std::string_view key = TrimView(mac);
    // A MAC that trims to nothing is not indexed, so rows are scanned for exactly the same text.
    if (key.empty()) {
        for (const auto& row : FRows)
            if (row->Info.Mac == mac)
                return &row->Info;
        return nullptr;
    }
    const TRow* row = FByKey.Find(key);
    // The index matches trimmed text; this exact comparison then rejects " AB" when the row holds
    // "AB".
    if (!row || row->Info.Mac != mac)
        return nullptr;
    return &row->Info;
}

std::optional<std::size_t> TDeviceList::IndexOfMac(std::string_view mac) const
{
    const std::string_view key = TrimView(mac);
    if (key.empty())
        return std::nullopt;
    const TRow* row = FByKey.Find(key);
    if (!row)
        return std::nullopt;
    return IndexOf(row);
}

bool TDeviceList::RemoveRow(std::size_t row)
{
    if (row >= FRows.size())
        return false;
    RemoveAt(row);
    ShowDeviceCount();
    return true;
}

void TDeviceList::ClearDeviceList()
{
    // Taken before the reset, which clears FSelected.
    const bool hadSelection = FSelected != nullptr;
    if (FObserver)
        FObserver->BeginReset();
    FRows.clear();
    FByKey.Clear();
    FWithoutMac.clear();
    FSelected = nullptr;
    if (FObserver) {
        FObserver->EndReset();
        if (hadSelection)
            FObserver->SelectionChanged();
    }
    ShowDeviceCount();
}

void TDeviceList::AgeDevices()
{
    // Walking from the end keeps RemoveAt(i) from shifting rows not yet visited. A row at
    // kRowLifetime 10 that gets no answer goes on the tenth tick (10, 9, … 0).
    for (std::size_t i = FRows.size(); i-- > 0;) {
        TRow& row = *FRows[i];
        // dfHisi rows skip the countdown and never expire here.
        if (row.Info.DevType == DeviceFamily::dfHisi)
            continue;
        if (--row.Info.Age <= 0)
            RemoveAt(i);
    }
    ShowDeviceCount();
}

void TDeviceList::ShowDeviceCount()
{
    if (FObserver)
        FObserver->DeviceCountChanged(FRows.size());
}

void TDeviceList::ListViewColumnClick(int column)
{
    if (column == FSortColumn)
        SortBy(column, !FSortAscending);
    else
        SortBy(column, true);
}

void TDeviceList::SortBy(int column, bool ascending)
{
    FSortColumn = column;
    FSortAscending = ascending;
    Resort();
}

void TDeviceList::Resort()
{
    if (FObserver)
        FObserver->BeginResort();
    std::vector<const TRow*> before(FRows.size());
    for (std::size_t i = 0; i < FRows.size(); ++i)
        before[i] = FRows[i].get();
    // A merge sort: memory-safe even when odd address texts do not order consistently.
    std::stable_sort(FRows.begin(), FRows.end(),
        [this](const std::unique_ptr<TRow>& a, const std::unique_ptr<TRow>& b) { return RowBefore(*a, *b); });
    // Example: [A, B, C] sorted to [C, A, B] gives newIndexOfOld [1, 2, 0].
    std::unordered_map<const TRow*, std::size_t> after;
    after.reserve(FRows.size());
    for (std::size_t i = 0; i < FRows.size(); ++i)
        after.emplace(FRows[i].get(), i);
    std::vector<std::size_t> newIndexOfOld(before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        newIndexOfOld[i] = after[before[i]];
    if (FObserver)
        FObserver->EndResort(newIndexOfOld);
}

std::optional<std::size_t> TDeviceList::SelectedIndex() const
{
    if (!FSelected)
        return std::nullopt;
    // Through IndexOf, the selection follows its row across moves and resorts.
    return IndexOf(FSelected);
}

const TDevInfo* TDeviceList::SelectedDevice() const { return FSelected ? &FSelected->Info : nullptr; }

void TDeviceList::Select(std::optional<std::size_t> row)
{
    TRow* chosen = (row && *row < FRows.size()) ? FRows[*row].get() : nullptr;
    // Choosing the same row, or none when none is selected, sends no notification.
    if (chosen == FSelected)
        return;
    FSelected = chosen;
    if (FObserver)
        FObserver->SelectionChanged();
}

bool TDeviceList::SelectFirstIfNone()
{
    if (FSelected || FRows.empty())
        return false;
    Select(0);
    return true;
}

} // namespace ipcam
