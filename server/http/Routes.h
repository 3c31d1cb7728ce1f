// Registers match-service endpoints whose query (and form body) is parsed before the handler runs.
#pragma once

#include "server/http/RequestParams.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace httplib {
class ContentReader;
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace vk::server {

class Routes final
{
public:
    // Decides, before an endpoint's handler runs, whether the request may run it; answers a refusal itself.
    class Gate
    {
    public:
        virtual ~Gate() = default;
        // query: the request's query; form: its form body, for a form POST.
        virtual bool admits(std::string_view path, const httplib::Request &request,
            const RequestParams &query, const RequestParams *form, httplib::Response &response)
            = 0;
    };

    using QueryHandler = std::function<void(const RequestParams &query, httplib::Response &response)>;
    using FormHandler = std::function<void(
        const RequestParams &query, const RequestParams &form, httplib::Response &response)>;

    static void get(httplib::Server &server, const std::string &path, Gate &gate, QueryHandler handler);
    // A GET whose handler is also told the client's address (to count what that client does).
    using ClientQueryHandler = std::function<void(
        const RequestParams &query, const std::string &clientAddress, httplib::Response &response)>;
    static void getFromClient(
        httplib::Server &server, const std::string &path, Gate &gate, ClientQueryHandler handler);
    // A GET whose handler is also handed the request itself (its cookies, say).
    using RequestQueryHandler = std::function<void(
        const RequestParams &query, const httplib::Request &request, httplib::Response &response)>;
    static void getWithRequest(
        httplib::Server &server, const std::string &path, Gate &gate, RequestQueryHandler handler);
    // A form POST whose body (after any chunked framing) may hold at most maxBodyBytes: reading stops there
    // and the request is refused with 413.
    static void postForm(httplib::Server &server, const std::string &path, std::size_t maxBodyBytes,
        Gate &gate, FormHandler handler);
    // One row of an endpoint group's table: a GET path and the member function of the group that answers it.
    template<class Group> struct Get
    {
        const char *path;
        void (Group::*answer)(const RequestParams &query, httplib::Response &response);
    };
    // Registers every row of the table, each answered by `group` once `gate` admits the request.
    template<class Group, std::size_t N>
    static void get(httplib::Server &server, Group &group, const Get<Group> (&table)[N], Gate &gate)
    {
        for (const Get<Group> &row : table)
            get(server, row.path, gate,
                [&group, answer = row.answer](const RequestParams &query, httplib::Response &response) {
                    (group.*answer)(query, response);
                });
    }
    // One row of an endpoint group's table: a GET path and the member function that answers it with the
    // client's address.
    template<class Group> struct GetFromClient
    {
        const char *path;
        void (Group::*answer)(
            const RequestParams &query, const std::string &clientAddress, httplib::Response &response);
    };
    // Registers every row of the table, each answered by `group` once `gate` admits the request.
    template<class Group, std::size_t N>
    static void get(httplib::Server &server, Group &group, const GetFromClient<Group> (&table)[N], Gate &gate)
    {
        for (const GetFromClient<Group> &row : table)
            getFromClient(server, row.path, gate,
                [&group, answer = row.answer](const RequestParams &query, const std::string &clientAddress,
                    httplib::Response &response) { (group.*answer)(query, clientAddress, response); });
    }
    // One row of an endpoint group's table: a form POST path, the member function of the group that
    // answers it and the largest body it reads.
    template<class Group> struct PostForm
    {
        const char *path;
        void (Group::*answer)(
            const RequestParams &query, const RequestParams &form, httplib::Response &response);
        std::size_t maxBodyBytes;
    };
    // Registers every row of the table, each answered by `group` once `gate` admits the request.
    template<class Group, std::size_t N>
    static void postForm(httplib::Server &server, Group &group, const PostForm<Group> (&table)[N], Gate &gate)
    {
        for (const PostForm<Group> &row : table)
            postForm(server, row.path, row.maxBodyBytes, gate,
                [&group, answer = row.answer](const RequestParams &query, const RequestParams &form,
                    httplib::Response &response) { (group.*answer)(query, form, response); });
    }
    // The exact path as an httplib pattern (its dots escaped).
    [[nodiscard]] static std::string exactly(const std::string &path);
    // The whole body read through reader, or none after refusing it: 413 once it passes maxBodyBytes (reading
    // stops there), 400 when it did not arrive.
    [[nodiscard]] static std::optional<std::string> readCapped(
        const httplib::ContentReader &reader, std::size_t maxBodyBytes, httplib::Response &response);
    // Refuses a body that was not read to its end: 413 when it passed its limit, else 400.
    static void refuseUnread(httplib::Response &response, bool tooLarge);
};

} // namespace vk::server
