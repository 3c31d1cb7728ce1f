// Registers match-service endpoints whose query (and form body) is parsed before the handler runs.
#include "server/http/Routes.h"

#include "server/http/HttpReply.h"
#include "server/http/HttpRouter.h"

namespace vk::server {

// The handler is wrapped so that it ignores the client's address, then passed through
// getFromClient to getWithRequest. Every GET route thus shares one path for parsing and the gate.
void Routes::get(HttpRouter &router, const std::string &path, Gate &gate, QueryHandler handler)
{
    getFromClient(router, path, gate,
        [handler = std::move(handler)](const RequestParams &query, const std::string &,
            HttpResponse &response) { handler(query, response); });
}

void Routes::getFromClient(
    HttpRouter &router, const std::string &path, Gate &gate, ClientQueryHandler handler)
{
    getWithRequest(router, path, gate,
        [handler = std::move(handler)](const RequestParams &query, const HttpRequest &request,
            HttpResponse &response) { handler(query, request.remoteAddress, response); });
}

void Routes::getWithRequest(
    HttpRouter &router, const std::string &path, Gate &gate, RequestQueryHandler handler)
{
    // gate is captured by reference, so it must outlive the router's handlers. path is copied into
    // the handler and given to the gate.
    router.get(exactly(path),
        [path, &gate, handler = std::move(handler)](const HttpRequest &request, HttpResponse &response) {
            const auto query = RequestParams::fromQuery(request.target);
            if (!query)
                return HttpReply::refuse(response, "ugyldig prosentkoding i adressen");
            // A malformed query is refused before the gate runs. The gate gets no form here, and
            // the handler runs only when admits returns true.
            if (gate.admits(path, request, *query, nullptr, response))
                handler(*query, request, response);
        });
}

void Routes::postForm(
    HttpRouter &router, const std::string &path, std::size_t maxBodyBytes, Gate &gate, FormHandler handler)
{
    router.post(exactly(path),
        [path, maxBodyBytes, &gate, handler = std::move(handler)](
            const HttpRequest &request, HttpResponse &response) {
            const auto query = RequestParams::fromQuery(request.target);
            if (!query)
                return HttpReply::refuse(response, "ugyldig prosentkoding i adressen");
            // The checks run in a fixed order before the body is parsed: a bad query, a multipart
            // body (415), a body over this route's maxBodyBytes (413), then a form that does not
            // parse. Each is refused with its own message.
            if (request.isMultipartForm())
                return HttpReply::refuse(
                    response, "skjemaet må sendes som application/x-www-form-urlencoded", 415);
            if (request.body.size() > maxBodyBytes)
                return HttpReply::refuse(response, "forespørselen er for stor", 413);
            const auto form = RequestParams::fromForm(request.body);
            if (!form)
                return HttpReply::refuse(response, "skjemaet er ikke gyldig UTF-8 med prosentkoding");
            // Unlike for a GET, the gate here also gets the parsed form.
            if (gate.admits(path, request, *query, &*form, response))
                handler(*query, *form, response);
        });
}

std::string Routes::exactly(const std::string &path)
{
    std::string pattern;
    // Only '.' is escaped, so "/a.b" becomes "/a\.b" and a dot in the path stands only for itself
    // in the router's pattern. Every other character passes unchanged.
    for (const char c : path) {
        if (c == '.')
            pattern += "\\.";
        else
            pattern.push_back(c);
    }
    return pattern;
}

} // namespace vk::server
