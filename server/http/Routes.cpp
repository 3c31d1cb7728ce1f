// Registers match-service endpoints whose query (and form body) is parsed before the handler runs.
#include "server/http/Routes.h"

#include "server/http/HttpReply.h"

#include <httplib.h>

namespace vk::server {

void Routes::get(httplib::Server &server, const std::string &path, Gate &gate, QueryHandler handler)
{
    getFromClient(server, path, gate,
        [handler = std::move(handler)](const RequestParams &query, const std::string &,
            httplib::Response &response) { handler(query, response); });
}

void Routes::getFromClient(
    httplib::Server &server, const std::string &path, Gate &gate, ClientQueryHandler handler)
{
    getWithRequest(server, path, gate,
        [handler = std::move(handler)](const RequestParams &query, const httplib::Request &request,
            httplib::Response &response) { handler(query, request.remote_addr, response); });
}

void Routes::getWithRequest(
    httplib::Server &server, const std::string &path, Gate &gate, RequestQueryHandler handler)
{
    server.Get(exactly(path),
        [path, &gate, handler = std::move(handler)](
            const httplib::Request &request, httplib::Response &response) {
            const auto query = RequestParams::fromQuery(request.target);
            if (!query)
                return HttpReply::refuse(response, "ugyldig prosentkoding i adressen");
            if (gate.admits(path, request, *query, nullptr, response))
                handler(*query, request, response);
        });
}

void Routes::postForm(httplib::Server &server, const std::string &path, std::size_t maxBodyBytes, Gate &gate,
    FormHandler handler)
{
    // Read through a content reader: the library's own form parsing stops at 8 kB, too little for a long
    // list of contact numbers, and a chunked body is only limited by the count kept here.
    server.Post(exactly(path),
        [path, maxBodyBytes, &gate, handler = std::move(handler)](const httplib::Request &request,
            httplib::Response &response, const httplib::ContentReader &reader) {
            const auto query = RequestParams::fromQuery(request.target);
            if (!query)
                return HttpReply::refuse(response, "ugyldig prosentkoding i adressen");
            if (request.is_multipart_form_data())
                return HttpReply::refuse(
                    response, "skjemaet må sendes som application/x-www-form-urlencoded", 415);
            const auto body = readCapped(reader, maxBodyBytes, response);
            if (!body)
                return;
            const auto form = RequestParams::fromForm(*body);
            if (!form)
                return HttpReply::refuse(response, "skjemaet er ikke gyldig UTF-8 med prosentkoding");
            if (gate.admits(path, request, *query, &*form, response))
                handler(*query, *form, response);
        });
}

std::optional<std::string> Routes::readCapped(
    const httplib::ContentReader &reader, std::size_t maxBodyBytes, httplib::Response &response)
{
    std::string body;
    bool tooLarge = false;
    const bool complete = reader([&](const char *data, std::size_t length) {
        if (length > maxBodyBytes - body.size()) {
            tooLarge = true;
            return false;
        }
        body.append(data, length);
        return true;
    });
    if (complete)
        return body;
    refuseUnread(response, tooLarge);
    return std::nullopt;
}

void Routes::refuseUnread(httplib::Response &response, bool tooLarge)
{
    if (tooLarge) {
        HttpReply::refuse(response, "forespørselen er for stor", 413);
        // The rest of the body is still on its way: the connection cannot carry another request.
        response.set_header("Connection", "close");
    } else {
        HttpReply::refuse(response, "forespørselen kom ikke fram i sin helhet",
            response.status >= 400 ? response.status : 400);
    }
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
