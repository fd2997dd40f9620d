// The upgrade routes per family, the checks a route makes before it sends, its addresses and the
// outcome messages.
#include "upgrade/upload_routes.h"

#include "fixture.h"

#include <gtest/gtest.h>

namespace ipcam {
namespace {

using test::Bytes;
using test::FromText;

// Route and offer are checked apart because they do not agree: Series is the route for every
// family not listed otherwise, including families with no upgrade offered and dfNone, so RouteFor
// alone never says whether an upgrade may be made.
TEST(UpgradeRoutes, FamilyChoosesTheRoute)
{
    struct Case {
        DeviceFamily family;
        UpgradeRoute route;
        bool offered;
    };
    const Case cases[] = {
        {DeviceFamily::dfMOI, UpgradeRoute::Direct, true},     {DeviceFamily::dfBin6801, UpgradeRoute::CgiBin, true},
        {DeviceFamily::dfCTP, UpgradeRoute::Socket, true},     {DeviceFamily::dfUiv2, UpgradeRoute::Series, true},
        {DeviceFamily::dfT352, UpgradeRoute::Series, true},    {DeviceFamily::dfZebrin, UpgradeRoute::Series, false},
        {DeviceFamily::dfHDS, UpgradeRoute::Series, false},    {DeviceFamily::dfHisi, UpgradeRoute::Series, false},
        {DeviceFamily::dfTolvenix, UpgradeRoute::Series, false}, {DeviceFamily::dfNone, UpgradeRoute::Series, false},
    };
    for (const Case& c : cases) {
        // The family is an enum class, which the trace cannot print, so its number is shown
        // instead.
        SCOPED_TRACE(static_cast<int>(c.family));
        EXPECT_EQ(RouteFor(c.family), c.route);
        EXPECT_EQ(UpgradeOffered(c.family), c.offered);
    }
    // RouteName gives a fixed name for each of the four routes.
    EXPECT_EQ(RouteName(UpgradeRoute::Direct), "UploadDirect");
    EXPECT_EQ(RouteName(UpgradeRoute::CgiBin), "UploadCgiBin");
    EXPECT_EQ(RouteName(UpgradeRoute::Socket), "UploadBySocket");
    EXPECT_EQ(RouteName(UpgradeRoute::Series), "UploadBySeries");
}

// On Direct the first four bytes must match the kind: "BNEG" for System, the bytes BD 9A 0C 44 for
// WebUI, and each signature is refused for the other kind. cgi-bin and Series take any content. A
// three-byte file is refused on every route, so each route first needs at least four bytes.
TEST(UpgradeRoutes, FileChecksOfTheHttpRoutes)
{
    const Bytes bneg = FromText("BNEG\x01\x02");
    const Bytes web = {0xBD, 0x9A, 0x0C, 0x44};
    // The explicit length keeps the trailing zero byte, which a plain literal would drop when it
    // is read as text.
    const Bytes other = FromText(std::string_view("PK2\0", 4));
    const Bytes three = FromText("BNE");
    struct Case {
        const char* name;
        UpgradeRoute route;
        FirmwareKind kind;
        // A reference is enough because every case binds to one of the named locals above, and
        // those outlive the array.
        const Bytes& bytes;
        bool taken;
    };
    const Case cases[] = {
        {"direct system BNEG", UpgradeRoute::Direct, FirmwareKind::System, bneg, true},
        {"direct web BNEG", UpgradeRoute::Direct, FirmwareKind::WebUI, bneg, false},
        {"direct web BD 9A 0C 44", UpgradeRoute::Direct, FirmwareKind::WebUI, web, true},
        {"direct system BD 9A 0C 44", UpgradeRoute::Direct, FirmwareKind::System, web, false},
        {"direct three bytes", UpgradeRoute::Direct, FirmwareKind::System, three, false},
        {"cgi-bin any bytes", UpgradeRoute::CgiBin, FirmwareKind::System, other, true},
        {"cgi-bin three bytes", UpgradeRoute::CgiBin, FirmwareKind::WebUI, three, false},
        {"series any bytes", UpgradeRoute::Series, FirmwareKind::WebUI, other, true},
        {"series three bytes", UpgradeRoute::Series, FirmwareKind::System, three, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HttpRouteTakesFile(c.route, c.kind, c.bytes), c.taken);
    }
}

TEST(UpgradeRoutes, BaseAddressNamesThePortUnlessItIs80)
{
    // Port 80 is left out of the address; any other value, even 0, is appended after a colon.
    EXPECT_EQ(UpgradeBaseAddress("10.0.0.5", 80), "http://10.0.0.5");
    EXPECT_EQ(UpgradeBaseAddress("10.0.0.5", 8080), "http://10.0.0.5:8080");
    EXPECT_EQ(UpgradeBaseAddress("10.0.0.5", 0), "http://10.0.0.5:0");
}

TEST(UpgradeRoutes, UploadAddresses)
{
    const std::string base = "http://10.0.0.5:8080";
    // Direct puts the account in the query and ends with next_url=reboot.htm; an empty password
    // still leaves "pwd=" in place.
    EXPECT_EQ(DirectTarget(base, FirmwareKind::System, "admin", "kepru"),
              "http://10.0.0.5:8080/upgrade_firmware.cgi?user=admin&pwd=kepru&next_url=reboot.htm");
    EXPECT_EQ(DirectTarget(base, FirmwareKind::WebUI, "admin", ""),
              "http://10.0.0.5:8080/upgrade_htmls.cgi?user=admin&pwd=&next_url=reboot.htm");
    // A value cannot add a parameter, end the query or change the path.
    EXPECT_EQ(DirectTarget("http://10.0.0.5", FirmwareKind::System, "a&next_url=x", "p#/+ w%"),
              "http://10.0.0.5/upgrade_firmware.cgi?user=a%26next_url%3Dx&pwd=p%23%2F%2B%20w%25&next_url=reboot.htm");
    // cgi-bin inserts /cgi-bin/ before the same page name and carries no account in the address.
    EXPECT_EQ(CgiBinTarget(base, FirmwareKind::System), "http://10.0.0.5:8080/cgi-bin/upgrade_firmware.cgi?next_url=reboot.htm");
    EXPECT_EQ(CgiBinTarget(base, FirmwareKind::WebUI), "http://10.0.0.5:8080/cgi-bin/upgrade_htmls.cgi?next_url=reboot.htm");
    // Only the page path comes back here, with neither a base nor a query.
    EXPECT_EQ(SeriesUploadPage(FirmwareKind::System), "/upgrade_firmware.cgi");
    EXPECT_EQ(SeriesUploadPage(FirmwareKind::WebUI), "/upgrade_htmls.cgi");
}

TEST(UpgradeRoutes, UploadPlansCarryTheAccountWhereTheRouteDoes)
{
    const std::string base = "http://10.0.0.5:8080";
    // Direct: the account in the query only; no HTTP credentials, so a challenge goes unanswered.
    const THttpUploadPlan direct = DirectUpload(base, FirmwareKind::WebUI, "ad min", "p&w");
    // The plan is compared as a whole: address, "file", content type, header list, then the two
    // account strings, which stay empty on this route. The query values are percent-encoded ("ad
    // min" becomes ad%20min and "p&w" becomes p%26w).
    EXPECT_EQ(direct, (THttpUploadPlan{"http://10.0.0.5:8080/upgrade_htmls.cgi?user=ad%20min&pwd=p%26w&next_url=reboot.htm",
                                       "file", "application/octet-stream", {{"Accept", "text/html, */*"}}, "", ""}));
    // cgi-bin: the account as HTTP credentials, nothing of it in the address.
    const THttpUploadPlan cgiBin = CgiBinUpload(base, FirmwareKind::System, "ad min", "p&w");
    // The account goes in the last two fields exactly as given, with no encoding. This route also
    // differs in content type and sends a longer Accept list together with Accept-Encoding.
    EXPECT_EQ(cgiBin,
              (THttpUploadPlan{"http://10.0.0.5:8080/cgi-bin/upgrade_firmware.cgi?next_url=reboot.htm", "file",
                               "application/x-zip-compressed",
                               {{"Accept", "image/gif, image/jpeg, image/pjpeg, image/pjpeg, application/x-shockwave-flash, */*"},
                                {"Accept-Encoding", "gzip,deflate"}},
                               "ad min", "p&w"}));
}

// sent is clamped to the range 0 to total, and negative values become 0. The phase turns to Answer
// once sent reaches a nonzero total. For example, 1200 of 1000 reports Answer with 1000 sent, and
// 0 of 0 stays in Transfer.
TEST(UpgradeRoutes, HttpProgressWaitsForTheAnswerOnceTheBodyIsOut)
{
    struct Case {
        std::int64_t sent, total;
        TUpgradeProgress expected;
    };
    const Case cases[] = {
        {0, 1000, {UpgradePhase::Transfer, 0, 1000}},
        {999, 1000, {UpgradePhase::Transfer, 999, 1000}},
        {1000, 1000, {UpgradePhase::Answer, 1000, 1000}},
        {1200, 1000, {UpgradePhase::Answer, 1000, 1000}}, // never more than the whole
        {0, 0, {UpgradePhase::Transfer, 0, 0}},           // no size known yet
        {-1, -1, {UpgradePhase::Transfer, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sent) + " of " + std::to_string(c.total));
        EXPECT_EQ(HttpUploadProgress(c.sent, c.total), c.expected);
    }
    // PhaseKey maps a phase to its message key.
    EXPECT_EQ(PhaseKey(UpgradePhase::Answer), "IDS_UPGPHASEANSWER");
}

TEST(UpgradeRoutes, HttpFailuresNameTheirReason)
{
    // Status 0 stands for no answer at all. 401 and 403 share the access key, and every other
    // status gets the general status key.
    EXPECT_EQ(HttpFailureKey(0), "IDS_UPGLINKFAILED"); // no answer
    EXPECT_EQ(HttpFailureKey(401), "IDS_ERRACCESS");
    EXPECT_EQ(HttpFailureKey(403), "IDS_ERRACCESS");
    EXPECT_EQ(HttpFailureKey(404), "IDS_UPGHTTPSTATUS");
    EXPECT_EQ(HttpFailureKey(500), "IDS_UPGHTTPSTATUS");
}

TEST(UpgradeRoutes, PercentEncodingKeepsOnlyTheUnreservedCharacters)
{
    // Only the unreserved characters A-Z, a-z, 0-9, '-', '.', '_' and '~' pass through unchanged.
    EXPECT_EQ(PercentEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(PercentEncode(""), "");
    // Every other byte becomes '%' and two uppercase hex digits. The percent sign itself becomes
    // %25, so text that is already encoded gets encoded a second time.
    EXPECT_EQ(PercentEncode(" !*'();:@&=+$,/?#[]%\""), "%20%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%23%5B%5D%25%22");
    // Control bytes and bytes above 0x7F are encoded by value, and the embedded zero byte is kept
    // because the string is built with an explicit length.
    EXPECT_EQ(PercentEncode(std::string("\x00\x7F\x80\xFF", 4)), "%00%7F%80%FF");
    EXPECT_EQ(PercentEncode("\xE5\xAF\x86"), "%E5%AF%86"); // UTF-8 bytes one by one
}

TEST(UpgradeRoutes, ShownAddressesHideThePassword)
{
    // The value of pwd or loginpas is replaced by *** up to the next '&' or the end of the
    // address; the other parameters stay as they are.
    EXPECT_EQ(MaskedAddress("http://h/upgrade_firmware.cgi?user=admin&pwd=s%26cret&next_url=reboot.htm"),
              "http://h/upgrade_firmware.cgi?user=admin&pwd=***&next_url=reboot.htm");
    EXPECT_EQ(MaskedAddress("http://h:8600/upgrade_htmls.cgi?loginuse=admin&loginpas=x"),
              "http://h:8600/upgrade_htmls.cgi?loginuse=admin&loginpas=***");
    // An address without a password parameter, or without any query, comes back unchanged.
    EXPECT_EQ(MaskedAddress("http://h/cgi-bin/upgrade_firmware.cgi?next_url=reboot.htm"),
              "http://h/cgi-bin/upgrade_firmware.cgi?next_url=reboot.htm");
    EXPECT_EQ(MaskedAddress("http://h"), "http://h");
}

TEST(UpgradeRoutes, OutcomeMessages)
{
    // Each message holds a text key, a caption key, an icon and a flag, and only Success sets the
    // flag to true.
    EXPECT_EQ(OutcomeMessage(UpgradeOutcome::Success),
              (TOutcomeMessage{"IDS_UPGRADESUCC", "IDS_INFORMATION", MessageIcon::Information, true}));
    EXPECT_EQ(OutcomeMessage(UpgradeOutcome::Failure), (TOutcomeMessage{"IDS_UPGRADEFAIL", "IDS_ERROR", MessageIcon::Error, false}));
    EXPECT_EQ(OutcomeMessage(UpgradeOutcome::UnusableFile),
              (TOutcomeMessage{"IDS_ERRFILE", "IDS_ERROR", MessageIcon::Error, false}));
    // Nothing yields no message at all, not an empty one.
    EXPECT_FALSE(OutcomeMessage(UpgradeOutcome::Nothing).has_value());
}

} // namespace
} // namespace ipcam
