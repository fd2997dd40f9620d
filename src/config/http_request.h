#pragma once
// An HTTP GET as the core builds it: the address up to the page, the page with the fixed start of
// its query, and the query's values. The edge percent-encodes every value when it writes the
// address, so that a "&", "#", "/", "+" or blank in a value stays part of that value.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam {

struct TQueryItem {
    std::string Name;  // written as it is (the names are the pages' own)
    std::string Value; // percent-encoded when written

    bool operator==(const TQueryItem&) const = default;
};

struct TGetRequest {
    std::string Base; // "http://" and the host, with ":" and the port where one is given
    std::string Page; // the path and "?" with any fixed start of the query, e.g. "/reboot.cgi?"
    std::vector<TQueryItem> Query; // joined by "&" after the page
    int TimeoutMs = 0;
    std::string User;     // HTTP Basic credentials; both empty: no authorization header
    std::string Password;

    bool operator==(const TGetRequest&) const = default;
};

// The full address: base, page, then each item as name "=" encode(value), joined by "&".
std::string RequestAddress(const TGetRequest& request, const std::function<std::string(std::string_view)>& encode);

// What the caller of a blocking upload sees while it runs, and how it stops one.
struct TUploadWatch {
    std::function<void(std::int64_t sent, std::int64_t total)> Progress; // on the uploading thread
    const std::atomic<bool>* Cancel = nullptr; // set from any thread: the upload stops and fails
};

} // namespace ipcam
