#pragma once
// The result codes of the TCP firmware transfer's operations. The values are the ones the
// transfer has always used; the ones from 20 up name failures it now tells apart.

#include <cstdint>
#include <string_view>

namespace ipcam {

enum class TransferResult : std::int32_t {
    Ok = 0,             // the message was accepted
    Refused = 1,        // a control answer without "200", no control answer, or a REPLY other than OK and Continue
    ReceiveFailed = -1, // receiving failed
    NoAnswer = -2,      // no answer within the answer wait (8 s)
    NotReply = -3,      // the answer does not begin with "REPLY "
    Closed = -4,        // the device closed the connection
    SendFailed = -5,    // the message was not sent whole, or closing the socket failed
    BadAddress = 4,     // the address is not a dotted IPv4 address
    ConnectFailed = 5,  // the connection failed, at once or within the connect wait
    NoSocket = 11,      // no socket could be created
    PackageCut = 20,    // the package ends inside an entry
    BadPackage = 21,    // a negative length or entry count
    TooLong = 22,       // a message longer than the send buffer, or a file name over 255 bytes
    Cancelled = 30,     // the user cancelled the transfer
};

// A short English name of the code, for logs and test messages.
std::string_view TransferResultName(TransferResult result);

} // namespace ipcam
