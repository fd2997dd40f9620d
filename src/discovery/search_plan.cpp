/*
 * Builds the ordered step list of one search cycle. Each datagram step is made by Send, which
 * defaults to a broadcast, and the series step is adjusted afterwards.
 */
#include "discovery/search_plan.h"

namespace ipcam {

namespace {

TPlanStep Send(int step, TEndpoint from, std::uint16_t port, TBytes bytes,
               TDestination to = TDestination::Broadcast)
{
    TPlanStep s;
    s.Step = step;
    s.Kind = TStepKind::Datagram;
    s.Endpoint = from;
    s.Destination = to;
    s.Port = port;
    s.Bytes = std::move(bytes);
    return s;
}

} // namespace

std::vector<TPlanStep> PlanSearchCycle(std::int32_t cycle, bool withLibrary, std::string_view clientId,
                                       const TSearchPorts& ports)
{
    std::vector<TPlanStep> plan;
    // Fourteen is the largest plan: the two extra queries, three entries of step 2, the series
    // search, steps 4 to 10, and the library step.
    plan.reserve(14);
    // Negative multiples of three such as -3 also carry the two queries. Cycle 4 without the
    // library gives 11 entries.
    if (cycle % 3 == 0) {
        plan.push_back(Send(1, TEndpoint::IdUDPServer1, ports.CommaText, TextBytes(kZebrinQuery)));
        plan.push_back(Send(1, TEndpoint::IdUDPServer1, ports.CommaText, TextBytes(kPraxoQuery)));
    }
    plan.push_back(Send(2, TEndpoint::IdUDPServer1, ports.CommaText, TextBytes(kIpQuery)));
    // A 1 ms pause separates the IPQUERY and TOLVENIX queries within step 2.
    TPlanStep pause;
    pause.Step = 2;
    pause.Kind = TStepKind::Pause;
    pause.PauseMs = 1;
    plan.push_back(pause);
    plan.push_back(Send(2, TEndpoint::IdUDPServer1, ports.CommaText, TextBytes(kTolvenixQuery)));

    // Send fills the datagram fields; the kind is then changed, and LocalPort is the port the
    // series socket binds.
    TPlanStep series = Send(3, TEndpoint::SeriesSearch, ports.Series, SeriesSearchProbe());
    series.Kind = TStepKind::SeriesSearch;
    series.LocalPort = ports.SeriesLocal;
    plan.push_back(series);

    plan.push_back(Send(4, TEndpoint::IdUDPServer1, ports.Sq610, Sq610Probe()));
    plan.push_back(Send(5, TEndpoint::IdUDPServer2, ports.Moi, MoiProbe()));
    plan.push_back(Send(6, TEndpoint::IdUDPServer3, ports.Uicam, TextBytes(kUicamQuery)));
    plan.push_back(Send(7, TEndpoint::IdUDPServer4, ports.Ctp, TextBytes(kCtpSearch)));
    plan.push_back(Send(8, TEndpoint::IdUDPServer5, ports.Bin6801, Bin6801Probe()));
    // The HDS probe is built once and sent twice: broadcast from IdUDPServer6 and to the multicast
    // group from IdIPMCastServer.
    const TBytes hds = HdsSearchProbe(clientId);
    plan.push_back(Send(9, TEndpoint::IdUDPServer6, ports.Hds, hds));
    plan.push_back(Send(10, TEndpoint::IdIPMCastServer, ports.Hds, hds, TDestination::MulticastGroup));
    if (withLibrary) {
        // The library step carries no bytes, endpoint data or port.
        TPlanStep library;
        library.Step = 11;
        library.Kind = TStepKind::LibrarySearch;
        plan.push_back(library);
    }
    return plan;
}

} // namespace ipcam
