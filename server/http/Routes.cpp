// Registers match-service endpoints whose query (and form body) is parsed before the handler runs.
#include "server/http/Routes.h"

#include "server/http/HttpReply.h"

#include <httplib.h>

namespace vk::server {

void Routes::get(httplib::Server &server, const std::string &path, QueryHandler handler)
{
    server.Get(exactly(path),
        [handler = std::move(handler)](const httplib::Request &request, httplib::Response &response) {
            const auto query = RequestParams::fromQuery(request.target);
            if (!query)
                return HttpReply::refuse(response, "ugyldig prosentkoding i adressen");
            handler(*query, response);
        });
}

void Routes::postForm(httplib::Server &server, const std::string &path, FormHandler handler)
{
    // Read through a content reader: the library's own form parsing stops at 8 kB, too little for a long
    // list of contact numbers. The server's payload limit still applies.
    server.Post(exactly(path),
        [handler = std::move(handler)](const httplib::Request &request, httplib::Response &response,
            const httplib::ContentReader &reader) {
            const auto query = RequestParams::fromQuery(request.target);
            if (!query)
                return HttpReply::refuse(response, "ugyldig prosentkoding i adressen");
            if (request.is_multipart_form_data())
                return HttpReply::refuse(
                    response, "skjemaet må sendes som application/x-www-form-urlencoded", 415);
            std::string body;
            const bool complete = reader([&body](const char *data, std::size_t length) {
                body.append(data, length);
                return true;
            });
            if (!complete)
                return HttpReply::refuse(response,
                    "forespørselen kom ikke fram i sin helhet eller er for stor",
                    response.status >= 400 ? response.status : 400);
            const auto form = RequestParams::fromForm(body);
            if (!form)
                return HttpReply::refuse(response, "skjemaet er ikke gyldig UTF-8 med prosentkoding");
            handler(*query, *form, response);
        });
}

std::string Routes::exactly(const std::string &path)
{
    std::string pattern;
    for (const char c : path) {
        if (c == '.')
            pattern += "\\.";
        else
            pattern.push_back(c);
    }
    return pattern;
}

} // namespace vk::server
