/*
 * Holds the fixed table of every language-pack entry and the lookups over it. kPackKeys lists the
 * window sections' rows first (the main window, then the account and upgrade dialogs), then the
 * "[StrRes]" message rows. PackKeys hands out the whole table as a span, FindPackKey scans it for
 * one section and key, and BuiltInText narrows a found row to its built-in text. The rows and the
 * literals they view have static storage, so the span, the row pointers and the views returned
 * stay valid for the whole run.
 */
#include "ui/lang/pack_keys.h"

#include "util/text.h"

#include <array>

namespace ipcam {

namespace {

// Short local names for the four section constants. A row's Section must equal the header's
// section name apart from ASCII case, or a lookup under that name misses the row.
constexpr std::string_view kMain = kMainFormSection;
constexpr std::string_view kAuth = kAuthFormSection;
constexpr std::string_view kUpgrade = kUpgradeFormSection;
// Every message row uses this section, so a message key is found only when "StrRes" (in any case)
// is passed as its section.
constexpr std::string_view kMsg = kMessageSection;

// Rows are found by name, never by index. Their order therefore only decides which of two rows
// with the same section and key (ignoring case) FindPackKey returns: always the earlier one, which
// leaves the later unreachable. The element type and count are deduced from the initialisers, so
// adding a row needs no size change. Window rows name a control and a property joined by dots,
// such as "ListView.Columns0.Caption". Message rows have an empty BuiltIn, and their English texts
// keep "$n" and "%1"-style markers exactly as written.
constexpr std::array kPackKeys{
    // The main window.
    TPackKey{kMain, "Caption", "IP Camera Finder", "网络摄像机查找器"},
    TPackKey{kMain, "TeGroupBox1.Caption", "Current Computer", "当前电脑信息"},
    TPackKey{kMain, "lblCard.Caption", "Network Card:", "网    卡:"},
    TPackKey{kMain, "Label1.Caption", "IP:", "IP   地址:"},
    TPackKey{kMain, "Label7.Caption", "Sub Mask:", "子网掩码:"},
    TPackKey{kMain, "Label9.Caption", "Gateway:", "网     关:"},
    TPackKey{kMain, "Label10.Caption", "Primary DNS:", "主DNS服务器:"},
    TPackKey{kMain, "Label12.Caption", "Secondary DNS:", "备用DNS服务器:"},
    TPackKey{kMain, "TeGroupBox2.Caption", "Cameras", "设备列表"},
    TPackKey{kMain, "ListView.Columns0.Caption", "Mode", "类型"},
    TPackKey{kMain, "ListView.Columns1.Caption", "Name", "名称"},
    TPackKey{kMain, "ListView.Columns2.Caption", "IP", "IP地址"},
    TPackKey{kMain, "lblDevNum.Caption", "Count:", "共有设备："},
    TPackKey{kMain, "spbExport.Caption", "&Export", "导出(&E)"},
    TPackKey{kMain, "TeGroupBox3.Caption", "Camera Information", "设备信息"},
    TPackKey{kMain, "tabGeneral.Caption", "General", "基本信息"},
    TPackKey{kMain, "Label3.Caption", "Name:", "名    称:"},
    TPackKey{kMain, "Label8.Caption", "HTTP Port:", "HTTP端口:"},
    TPackKey{kMain, "lblDataPort.Caption", "Data Port:", "数据端口:"},
    TPackKey{kMain, "Label4.Caption", "Network:", "连网方式:"},
    TPackKey{kMain, "cmbIPAssBak.Items0.Caption", "PPPoE", "ADSL虚拟拨号（PPPoE）"},
    TPackKey{kMain, "cmbIPAssBak.Items1.Caption", "Dynamic IP", "自动获取IP地址（动态IP）"},
    TPackKey{kMain, "cmbIPAssBak.Items2.Caption", "Fixed IP", "固定的IP地址（静态IP）"},
    TPackKey{kMain, "lblIP.Caption", "IP  :", "IP  地址:"},
    TPackKey{kMain, "lblSubmask.Caption", "Sub Mask:", "子网掩码:"},
    TPackKey{kMain, "lblGateway.Caption", "Gateway:", "网    关:"},
    TPackKey{kMain, "rbDns_Fix.Caption", "Custom", "指定"},
    TPackKey{kMain, "rbDns_Auto.Caption", "Auto", "自动获取"},
    TPackKey{kMain, "lblDnsServer.Caption", "Primary DNS:", "主DNS服务器:"},
    TPackKey{kMain, "lblDnsServer2.Caption", "Secondary DNS:", "备用DNS服务器:"},
    TPackKey{kMain, "Label5.Caption", "Inner access:", "内部访问地址:"},
    TPackKey{kMain, "spbOpen.Caption", "Open", "打开"},
    TPackKey{kMain, "Label6.Caption", "Outer access:", "外部访问地址:"},
    TPackKey{kMain, "spbCheckOuterUrl.Caption", "Check", "检测"},
    TPackKey{kMain, "spbOpenOuterUrl.Caption", "Open", "打开"},
    TPackKey{kMain, "tabOther.Caption", "Others", "其他信息"},
    TPackKey{kMain, "Label11.Caption", "Version:", "版本号:"},
    TPackKey{kMain, "lblPreMac.Caption", "MAC   :", "MAC   值:"},
    TPackKey{kMain, "Label2.Caption", "DDNS Password:", "DDNS密码:"},
    TPackKey{kMain, "btnUpgrade.Caption", "Upgrade", "升级固件"},
    TPackKey{kMain, "btnFill.Caption", "&One Key Set", "自动设置"},
    TPackKey{kMain, "btnFind.Caption", "&Find", "查找(&F)"},
    TPackKey{kMain, "btnApply.Caption", "&Apply", "应用(&A)"},
    TPackKey{kMain, "btnClose.Caption", "&Close", "关闭(&C)"},
    // The account dialog.
    TPackKey{kAuth, "Caption", "Validate Authentication", "权限"},
    TPackKey{kAuth, "btnCancel.Caption", "&Cancel", "取消"},
    TPackKey{kAuth, "btnOK.Caption", "&OK", "确定"},
    TPackKey{kAuth, "Label1.Caption", "Account:", "帐号："},
    TPackKey{kAuth, "Label2.Caption", "Password:", "密码："},
    // The upgrade dialog.
    TPackKey{kUpgrade, "Caption", "Upgrade firmware", "请选择升级软件"},
    TPackKey{kUpgrade, "Label1.Caption", "Source File:", "文件："},
    TPackKey{kUpgrade, "RadioButton1.Caption", "System Firmware", "设备系统固件"},
    TPackKey{kUpgrade, "RadioButton2.Caption", "Embeded Web UI Firmware", "设备软件固件"},
    TPackKey{kUpgrade, "BitBtn2.Caption", "&Upgrade", "升级(&U)"},
    TPackKey{kUpgrade, "BitBtn3.Caption", "&Close", "退出(&X)"},
    TPackKey{kUpgrade, "OpenDialog1.Filter", "Firmware(*.bin)|*.bin", "升级包文件(*.bin)|*.bin"},
    // Message texts.
    TPackKey{kMsg, "IDS_INPUTPORT", "Please input HTTP port.", ""},
    TPackKey{kMsg, "IDS_WARNING", "Warning", ""},
    TPackKey{kMsg, "IDS_AUTOCONFIGIPCAM", "Sure to configurate IP Camera according to current computer configuration?", ""},
    TPackKey{kMsg, "IDS_CONFIRM", "Confirmation", ""},
    TPackKey{kMsg, "IDS_INFORMATION", "Information", ""},
    TPackKey{kMsg, "IDS_ERROR", "Error", ""},
    TPackKey{kMsg, "IDS_CHECKNORM", "Check successfully.", ""},
    TPackKey{kMsg, "IDS_NOID", "Error: no DDNS account setting.$n$nPlease check the DDNS setting in IP camera.", ""},
    TPackKey{kMsg, "IDS_NOREG",
             "Error: IP camera have not log in DNS server.$nPlease check:$n1.Whether the IP camera can connect the "
             "internet.$n2.Check the Gateway of IP camera.$n3.Check the DNS server of IP camera.",
             ""},
    TPackKey{kMsg, "IDS_ERRPWD", "Error: DDNS password is incorrect$n$nPlease check the DDNS setting in IP camera.", ""},
    TPackKey{kMsg, "IDS_UNKNOWERR", "Error: unknown error", ""},
    TPackKey{kMsg, "IDS_CANNOTCONNECTSERVER", "Error: could not connect the DDNS server", ""},
    TPackKey{kMsg, "IDS_NOFIXIP", "The network is not \"Fixed IP\", this operation could not be done.", ""},
    TPackKey{kMsg, "IDS_DEVCOUNT", "Count:", ""},
    TPackKey{kMsg, "IDS_FILENOEXISTS", "The selected file does not exist.", ""},
    TPackKey{kMsg, "IDS_ERRFILE", "The selected file is incorrect.", ""},
    TPackKey{kMsg, "IDS_UPGRADETIMEOUT", "Erase time-out, please try again!", ""},
    TPackKey{kMsg, "IDS_WRITETIMEOUT", "Time out of writing file!", ""},
    TPackKey{kMsg, "IDS_UPGRADESUCC", "Upgrade success!", ""},
    TPackKey{kMsg, "IDS_ERRCONNECT", "Unable to connect the IP Camera.", ""},
    TPackKey{kMsg, "IDS_ERRIPCAM", "The selected IP Camera mode is not correct.", ""},
    TPackKey{kMsg, "IDS_UPGRADEFAIL", "Upgrade failed!", ""},
    TPackKey{kMsg, "IDS_SERVER_NOID", "The account number does not exist", ""},
    TPackKey{kMsg, "IDS_SERVER_OFFLINE", "Offline", ""},
    TPackKey{kMsg, "IDS_NOGAGEWAY", "Please fill Gateway.", ""},
    TPackKey{kMsg, "IDS_ERRCREATE346SOCKET",
             "Could not create the socket port, please check whether the program is already running. Continue?", ""},
    // The firmware transfer's reasons and the socket layer's start-up failure.
    TPackKey{kMsg, "IDS_ERRACCESS", "The IP camera did not accept the account or password.", ""},
    TPackKey{kMsg, "IDS_CANTCONNECT", "Could not connect to the IP camera.", ""},
    TPackKey{kMsg, "IDS_EXITCURMODE", "The IP camera could not leave its current mode to take the firmware.", ""},
    TPackKey{kMsg, "IDS_CLOSEIPCAMERA", "Could not close the connection to the IP camera.", ""},
    TPackKey{kMsg, "IDS_CREATESOCKETERR", "Could not create a network socket.", ""},
    TPackKey{kMsg, "IDS_INITWSADATAERR", "Could not start the network (socket) service.", ""},
    // The apply's refusals of settings a device's command cannot carry.
    TPackKey{kMsg, "IDS_NOADDRMODE", "Please choose a network mode.", ""},
    TPackKey{kMsg, "IDS_BADPORT", "Please input an HTTP port from 1 to 65535.", ""},
    TPackKey{kMsg, "IDS_COMMAINTEXT", "The text must not contain a comma (,).", ""},
    TPackKey{kMsg, "IDS_LINEBREAKINTEXT", "The text must not contain a line break.", ""},
    TPackKey{kMsg, "IDS_SQ610PORT", "This camera accepts HTTP ports up to 9999 only.", ""},
    TPackKey{kMsg, "IDS_BADADDRESS", "Please input a valid IP address.", ""},
    TPackKey{kMsg, "IDS_TEXTTOOLONG", "The settings do not fit into the camera's command. Please shorten the DDNS account.", ""},
    // The command-line tool's messages.
    TPackKey{kMsg, "IDS_CLI_EXPECTED", "%1 of %2 expected devices are listed.", ""},
    TPackKey{kMsg, "IDS_CLI_CANNOTREAD", "Cannot read the file %1.", ""},
    TPackKey{kMsg, "IDS_CLI_CANNOTWRITE", "Cannot write the file %1.", ""},
    TPackKey{kMsg, "IDS_CLI_BADRECORDING", "Line %1 of %2 is not a line of a recording.", ""},
    TPackKey{kMsg, "IDS_CLI_NOMULTICAST", "Multicast is not available: devices that answer only by multicast are not found.", ""},
    TPackKey{kMsg, "IDS_CLI_NODEVICE", "No device with the MAC address %1 answered.", ""},
    TPackKey{kMsg, "IDS_CLI_NOTCONFIGURABLE", "Devices of this family cannot be configured.", ""},
    TPackKey{kMsg, "IDS_CLI_WRONGSUBTYPE", "This device's sub-type cannot be configured.", ""},
    TPackKey{kMsg, "IDS_CLI_NOTHINGCHANGED", "Nothing was changed, so nothing was sent.", ""},
    TPackKey{kMsg, "IDS_CLI_NOSAVEDANSWER", "The device's last answer is missing, so nothing was sent.", ""},
    TPackKey{kMsg, "IDS_CLI_NOTTAKEN", "The device did not accept the settings.", ""},
    TPackKey{kMsg, "IDS_CLI_SENT", "Settings sent to %1.", ""},
    TPackKey{kMsg, "IDS_CLI_VERIFIED", "The device is listed again with the new settings.", ""},
    TPackKey{kMsg, "IDS_CLI_NOTLISTED", "The device was not listed again.", ""},
    TPackKey{kMsg, "IDS_CLI_NOTVERIFIED", "The device is listed again, but not with these new settings: %1.", ""},
    TPackKey{kMsg, "IDS_CLI_NOADAPTERS", "The network adapters of this system cannot be read.", ""},
    // The command-line tool: a second copy, incomplete searches, progress, and what set checked.
    TPackKey{kMsg, "IDS_CLI_PORTBUSY",
             "UDP port %1 is in use, probably by another running copy of IP Camera Finder (the window or the "
             "command-line tool). Close it and try again: two copies would share the devices' answers and both "
             "lists would be incomplete.", ""},
    TPackKey{kMsg, "IDS_CLI_NOLISTENER",
             "No free UDP port was found from %1 on: the answers to some searches cannot be received.", ""},
    TPackKey{kMsg, "IDS_CLI_PORTMOVED",
             "UDP port %1 is in use, so answers are received on port %2 instead; devices that always answer to "
             "port %1 are not found.", ""},
    TPackKey{kMsg, "IDS_CLI_NOIPV4ADAPTER", "No network adapter has an IPv4 address: no device can be found.", ""},
    TPackKey{kMsg, "IDS_CLI_NOLIBRARY",
             "The video-server library was not found (%1): video servers are not listed.", ""},
    TPackKey{kMsg, "IDS_CLI_SEARCHING", "Searching: %1 s, %2 devices found", ""},
    TPackKey{kMsg, "IDS_CLI_GATEWAYOUTSIDE",
             "The gateway %1 is outside the subnet of %2 with mask %3; it is sent as given.", ""},
    TPackKey{kMsg, "IDS_CLI_CHECKACCOUNT",
             "The account \"%1\" was tried. Check the account and the password (--user, --password or the "
             "environment variable IPCF_PASSWORD).", ""},
    TPackKey{kMsg, "IDS_CLI_NOTSENT", "The settings could not be sent on the network.", ""},
    TPackKey{kMsg, "IDS_CLI_NOTCHECKED", "%1: sent, not checked (the device's answer does not report it).", ""},
    TPackKey{kMsg, "IDS_CLI_LISTEDAGAIN", "The device is listed again.", ""},
    TPackKey{kMsg, "IDS_SHOWPWD", "Show", ""},
    // The firmware upgrade's reasons, phases and command-line messages.
    TPackKey{kMsg, "IDS_PKGCUT", "The firmware package is incomplete: it ends inside an entry.", ""},
    TPackKey{kMsg, "IDS_PKGNAMETOOLONG", "A file name in the firmware package is longer than 255 bytes.", ""},
    TPackKey{kMsg, "IDS_PKGCMDTOOLONG", "A command in the firmware package is longer than the camera takes in one message (2,048 bytes).", ""},
    TPackKey{kMsg, "IDS_LOGINTOOLONG", "The account and password are too long for the camera's login.", ""},
    TPackKey{kMsg, "IDS_UPGRADECANCELLED", "The upgrade was cancelled.", ""},
    TPackKey{kMsg, "IDS_UPGREFUSED", "The camera refused part of the firmware.", ""},
    TPackKey{kMsg, "IDS_UPGNOANSWER", "The camera did not answer in time.", ""},
    TPackKey{kMsg, "IDS_UPGBADANSWER", "The camera's answer was not understood.", ""},
    TPackKey{kMsg, "IDS_UPGCLOSED", "The camera closed the connection.", ""},
    TPackKey{kMsg, "IDS_UPGLINKFAILED", "The connection to the camera failed.", ""},
    TPackKey{kMsg, "IDS_UPGNOTBACK", "The camera did not come back after its restart.", ""},
    TPackKey{kMsg, "IDS_UPGPHASECONTROL", "Preparing the camera", ""},
    TPackKey{kMsg, "IDS_UPGPHASETRANSFER", "Sending the firmware", ""},
    TPackKey{kMsg, "IDS_UPGPHASERESTART", "Waiting for the camera to restart", ""},
    TPackKey{kMsg, "IDS_CLI_NOUPGRADE", "Devices of this family cannot be upgraded.", ""},
    TPackKey{kMsg, "IDS_CLI_DRYRUN", "Dry run: nothing was sent to the device.", ""},
    TPackKey{kMsg, "IDS_CLI_NOOUTERADDRESS", "The device has no outer access address to check (no DDNS account or server).", ""},
    TPackKey{kMsg, "IDS_CLI_NOTSERIES", "This command works with camera-series devices only.", ""},
    TPackKey{kMsg, "IDS_CLI_WIFIUNREADABLE", "The camera's Wi-Fi settings could not be read; nothing was changed.", ""},
    TPackKey{kMsg, "IDS_CLI_WIFISCANFAILED", "The camera's Wi-Fi scan failed.", ""},
    TPackKey{kMsg, "IDS_CLI_WIFITAKEN", "The camera took the Wi-Fi settings and restarts.", ""},
    TPackKey{kMsg, "IDS_CLI_WIFINORESTART", "The camera took the Wi-Fi settings, but its restart page did not answer.", ""},
    TPackKey{kMsg, "IDS_CLI_WIFINOTTAKEN", "The camera did not take the Wi-Fi settings.", ""},
    // The HTTP upgrade routes.
    TPackKey{kMsg, "IDS_UPGPHASEANSWER", "Waiting for the camera's answer", ""},
    TPackKey{kMsg, "IDS_UPGHTTPSTATUS", "The camera answered with HTTP status %1.", ""},
    // Reachability and shared addresses, the follow-up after a send, the list's filter and menu,
    // diagnostics and batch set.
    TPackKey{kMsg, "IDS_UNREACHABLE", "This device is in another subnet (%1) that no adapter of this PC reaches. One Key Set, or another address for this PC, reaches it.", ""},
    TPackKey{kMsg, "IDS_SAMEIPDEVICE", "The address %1 is also used by %2.", ""},
    TPackKey{kMsg, "IDS_SAMEIPPC", "The address %1 is also this PC's address (%2).", ""},
    TPackKey{kMsg, "IDS_TWOIPS", "The MAC address %1 answered with the addresses %2 within one second.", ""},
    TPackKey{kMsg, "IDS_WHO_DEVICE", "the device %1", ""},
    TPackKey{kMsg, "IDS_WHO_PC", "this PC (%1)", ""},
    TPackKey{kMsg, "IDS_ADDRINUSE", "The address %1 is already used by %2. Send the settings anyway?", ""},
    TPackKey{kMsg, "IDS_CLI_ADDRINUSE", "The address %1 is already used by %2; nothing was sent (--force sends it anyway).", ""},
    TPackKey{kMsg, "IDS_FILTER", "Filter: mode, name, IP or MAC", ""},
    TPackKey{kMsg, "IDS_FILTERHINT", "Shows only the devices whose mode, name, IP or MAC contains this text (Ctrl+F).", ""},
    TPackKey{kMsg, "IDS_SHOWNCOUNT", "(%1 shown)", ""},
    TPackKey{kMsg, "IDS_COPYIP", "Copy IP", ""},
    TPackKey{kMsg, "IDS_COPYURL", "Copy URL", ""},
    TPackKey{kMsg, "IDS_COPYROW", "Copy row", ""},
    TPackKey{kMsg, "IDS_OPENPAGE", "Open web page", ""},
    TPackKey{kMsg, "IDS_DIAGNOSTICS", "Diagnostics", ""},
    TPackKey{kMsg, "IDS_CLOSE", "Close", ""},
    TPackKey{kMsg, "IDS_COPY", "Copy", ""},
    TPackKey{kMsg, "IDS_FOLLOW_WAITING", "Waiting for %1 to answer with its new settings: %2 s of %3 s.", ""},
    TPackKey{kMsg, "IDS_FOLLOW_STILLOLD", "%1 still answers with its old settings: %2 s of %3 s.", ""},
    TPackKey{kMsg, "IDS_FOLLOW_WAITAGAIN", "Waiting for %1 to be listed again: %2 s of %3 s.", ""},
    TPackKey{kMsg, "IDS_FOLLOW_LISTED", "%1 is listed again with its new settings after %2 s.", ""},
    TPackKey{kMsg, "IDS_FOLLOW_AGAIN", "%1 is listed again after %2 s.", ""},
    TPackKey{kMsg, "IDS_FOLLOW_OLD", "%1 answered, but with its old settings.", ""},
    TPackKey{kMsg, "IDS_FOLLOW_NOTSEEN", "%1 was not seen for %2 s.", ""},
    TPackKey{kMsg, "IDS_DIAG_FAMILY", "%1: %2 probes sent, %3 answers received", ""},
    TPackKey{kMsg, "IDS_DIAG_LISTENER", "%1: UDP port %2 (wanted %3), %4 datagrams not recognised", ""},
    TPackKey{kMsg, "IDS_DIAG_NOTBOUND", "%1: no UDP port (wanted %2)", ""},
    TPackKey{kMsg, "IDS_DIAG_TOOLONG", "%1: %2 datagrams longer than the receive buffer were dropped", ""},
    TPackKey{kMsg, "IDS_DIAG_SENDERRORS", "Probes that could not be sent: %1", ""},
    TPackKey{kMsg, "IDS_DIAG_JOINED", "Multicast group joined on %1", ""},
    TPackKey{kMsg, "IDS_DIAG_NOTJOINED", "Multicast group not joined on %1", ""},
    TPackKey{kMsg, "IDS_DIAG_FIREWALL", "No device answered although this PC has a network address. A firewall may drop the answers: let UDP in on the local ports %1.", ""},
    TPackKey{kMsg, "IDS_CLI_WOULDSEND", "Would send to %1: %2", ""},
    TPackKey{kMsg, "IDS_CLI_BATCHREFUSED", "Nothing was sent: %1 of %2 devices were refused.", ""},
    TPackKey{kMsg, "IDS_CLI_BATCHSAMEIP", "The address %1 is given to both %2 and %3; nothing was sent.", ""},
    TPackKey{kMsg, "IDS_CLI_BATCHDONE", "Done: %1 of %2 devices.", ""},
    TPackKey{kMsg, "IDS_FINDONVIF", "Also find ONVIF devices", ""},
    // The window's upgrade dialog.
    TPackKey{kMsg, "IDS_UPGCANCEL", "Cancel", ""},
    TPackKey{kMsg, "IDS_UPGBROWSE", "Choose the firmware file", ""},
    TPackKey{kMsg, "IDS_UPGCANCELLING", "Cancelling the upgrade...", ""},
    TPackKey{kMsg, "IDS_UPGCLOSEASK", "The upgrade is still running. Cancel it and close this window?", ""},
    TPackKey{kMsg, "IDS_UPGSENTOF", "%1 of %2", ""},
    TPackKey{kMsg, "IDS_UPGRATE", "%1, %2/s, %3 left", ""},
};

} // namespace

// The span views the static array itself, with its size equal to the row count, so nothing is
// copied and callers may keep it for the whole run.
std::span<const TPackKey> PackKeys() { return kPackKeys; }

// A linear scan over the rows in table order that stops at the first row whose section and key
// both compare equal under CompareTextNoCase. A lookup that misses costs one comparison per row.
// For example, ("form_frmmain", "CAPTION") finds the main window's "Caption" row, the very first
// in the table.
const TPackKey* FindPackKey(std::string_view section, std::string_view key)
{
    // Through the short-circuit of &&, the key is compared only for rows whose section already
    // matched.
    for (const TPackKey& entry : kPackKeys)
        if (CompareTextNoCase(entry.Section, section) == 0 && CompareTextNoCase(entry.Key, key) == 0)
            return &entry;
    // Null both for a key that no row has and for a known key asked under the wrong section, such
    // as "Caption" under "StrRes".
    return nullptr;
}

std::string_view BuiltInText(std::string_view section, std::string_view key)
{
    // An unknown pair and a message row both give an empty view, so an empty result cannot tell a
    // missing row from a row without built-in text: ("StrRes", "IDS_ERROR") and ("Form_frmMain",
    // "NoSuchKey") both come back empty.
    const TPackKey* entry = FindPackKey(section, key);
    // A found row's view points into the table's literals, so it stays valid after the call.
    return entry != nullptr ? entry->BuiltIn : std::string_view{};
}

} // namespace ipcam
