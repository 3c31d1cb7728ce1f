// Registers match-service endpoints whose query (and form body) is parsed before the handler runs.
#pragma once

#include "server/http/RequestParams.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vk::server {

class HttpRouter;
struct HttpRequest;
struct HttpResponse;
class Routes final
{
public:
    // Decides, before an endpoint's handler runs, whether the request may run it; answers a refusal itself.
    class Gate
    {
    public:
        virtual ~Gate() = default;
        // query: the request's query; form: its form body, for a form POST.
        virtual bool admits(std::string_view path, const HttpRequest &request, const RequestParams &query,
            const RequestParams *form, HttpResponse &response)
            = 0;
    };

    using QueryHandler = std::function<void(const RequestParams &query, HttpResponse &response)>;
    using FormHandler
        = std::function<void(const RequestParams &query, const RequestParams &form, HttpResponse &response)>;

    static void get(HttpRouter &router, const std::string &path, Gate &gate, QueryHandler handler);
    // A GET whose handler is also told the client's address (to count what that client does).
    using ClientQueryHandler = std::function<void(
        const RequestParams &query, const std::string &clientAddress, HttpResponse &response)>;
    static void getFromClient(
        HttpRouter &router, const std::string &path, Gate &gate, ClientQueryHandler handler);
    // A GET whose handler is also handed the request itself (its cookies, say).
    using RequestQueryHandler
        = std::function<void(const RequestParams &query, const HttpRequest &request, HttpResponse &response)>;
    static void getWithRequest(
        HttpRouter &router, const std::string &path, Gate &gate, RequestQueryHandler handler);
    // A form POST whose body (after any chunked framing) may hold at most maxBodyBytes, else it is refused
    // with 413; the site's own limit stops reading far sooner than memory runs out.
    static void postForm(HttpRouter &router, const std::string &path, std::size_t maxBodyBytes, Gate &gate,
        FormHandler handler);
    // One row of an endpoint group's table: a GET path and the member function of the group that answers it.
    template<class Group> struct Get
    {
        const char *path;
        void (Group::*answer)(const RequestParams &query, HttpResponse &response);
    };
    // Registers every row of the table, each answered by `group` once `gate` admits the request.
    template<class Group, std::size_t N>
    static void get(HttpRouter &router, Group &group, const Get<Group> (&table)[N], Gate &gate)
    {
        for (const Get<Group> &row : table)
            get(router, row.path, gate,
                [&group, answer = row.answer](const RequestParams &query, HttpResponse &response) {
                    (group.*answer)(query, response);
                });
    }
    // One row of an endpoint group's table: a GET path and the member function that answers it with the
    // client's address.
    template<class Group> struct GetFromClient
    {
        const char *path;
        void (Group::*answer)(
            const RequestParams &query, const std::string &clientAddress, HttpResponse &response);
    };
    // Registers every row of the table, each answered by `group` once `gate` admits the request.
    template<class Group, std::size_t N>
    static void get(HttpRouter &router, Group &group, const GetFromClient<Group> (&table)[N], Gate &gate)
    {
        for (const GetFromClient<Group> &row : table)
            getFromClient(router, row.path, gate,
                [&group, answer = row.answer](const RequestParams &query, const std::string &clientAddress,
                    HttpResponse &response) { (group.*answer)(query, clientAddress, response); });
    }
    // One row of an endpoint group's table: a form POST path, the member function of the group that
    // answers it and the largest body it reads.
    template<class Group> struct PostForm
    {
        const char *path;
        void (Group::*answer)(const RequestParams &query, const RequestParams &form, HttpResponse &response);
        std::size_t maxBodyBytes;
    };
    // Registers every row of the table, each answered by `group` once `gate` admits the request.
    template<class Group, std::size_t N>
    static void postForm(HttpRouter &router, Group &group, const PostForm<Group> (&table)[N], Gate &gate)
    {
        for (const PostForm<Group> &row : table)
            postForm(router, row.path, row.maxBodyBytes, gate,
                [&group, answer = row.answer](const RequestParams &query, const RequestParams &form,
                    HttpResponse &response) { (group.*answer)(query, form, response); });
    }
    // The exact path as a route pattern (its dots escaped).
    [[nodiscard]] static std::string exactly(const std::string &path);
};

} // namespace vk::server
