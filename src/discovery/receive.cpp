/*
 * Routes one datagram by the socket it came in on. The length is checked first, then either the
 * series-answer test or the bare IPREPLY answer and the reply parsers. Any accepted record is
 * merged into the list.
 */
#include "discovery/receive.h"

#include "discovery/binary_replies.h"
#include "discovery/reply_dispatch.h"

namespace ipcam {

namespace {

bool IsBareIpReply(std::span<const std::uint8_t> datagram)
{
    return std::string_view(reinterpret_cast<const char*>(datagram.data()), datagram.size()) == kIpReply;
}

bool IsSeriesAnswer(std::span<const std::uint8_t> d)
{
    return d.size() >= 4 && d[0] == 'D' && d[1] == 'H' && d[2] == 0x01 && d[3] == 0x08;
}

} // namespace

TReceiveResult ReceiveDatagram(TDeviceList& list, TReceiver receiver, std::span<const std::uint8_t> datagram,
                               std::string_view senderAddress, std::string_view seenOn)
{
    TReceiveResult result;
    // The length test comes before any reading, so a too-long datagram is only flagged as dropped
    // and never parsed cut.
    if (datagram.size() > ReceiveLimit(receiver)) {
        result.Dropped = true;
        return result;
    }
    if (receiver == TReceiver::SeriesSearch) {
        // Its own search request comes back to this socket too and is skipped here.
        if (!IsSeriesAnswer(datagram))
            return result;
        // Series answers are merged without SelectFirstIfNone, unlike listener replies.
        if (auto record = ParseT352Reply(datagram)) {
            record->SeenOn = seenOn;
            result.Merged = true;
            result.Inserted = list.AddOrUpdateDevice(*record);
            result.Record = std::move(*record);
        }
        return result;
    }
    if (IsBareIpReply(datagram)) {
        result.Answer = IpReplyAnswer(senderAddress);
        return result;
    }
    TReplyResult reply = ParseReply(datagram, &list);
    // The follow-up request is passed on even when the reply itself was not accepted.
    result.FollowUp = std::move(reply.FollowUp);
    if (reply.Accepted) {
        reply.Record.SeenOn = seenOn;
        result.Merged = true;
        result.Inserted = list.AddOrUpdateDevice(reply.Record);
        if (result.Inserted)
            list.SelectFirstIfNone();
        result.Record = std::move(reply.Record);
    }
    return result;
}

bool ReceiveLibraryRecord(TDeviceList& list, const TDevInfo& record)
{
    const bool inserted = list.AddOrUpdateDevice(record);
    if (inserted)
        list.SelectFirstIfNone();
    // Unlike ReceiveDatagram, a library record also refreshes the shown device count.
    list.ShowDeviceCount();
    return inserted;
}

} // namespace ipcam
