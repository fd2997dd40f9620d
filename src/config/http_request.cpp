/*
 * Joins a GET request into its full address, running each query value through the caller's encoder
 * while names go in as they are.
 */
#include "config/http_request.h"

namespace ipcam {

std::string RequestAddress(const TGetRequest& request, const std::function<std::string(std::string_view)>& encode)
{
    std::string address = request.Base + request.Page;
    for (std::size_t i = 0; i < request.Query.size(); ++i) {
        if (i > 0)
            address += '&';
        address += request.Query[i].Name;
        address += '=';
        address += encode(request.Query[i].Value);
    }
    return address;
}

} // namespace ipcam
