// Registers match-service endpoints whose query (and form body) is parsed before the handler runs.
#pragma once

#include "server/http/RequestParams.h"

#include <cstddef>
#include <functional>
#include <string>

namespace httplib {
class Server;
struct Response;
} // namespace httplib

namespace vk::server {

class Routes final
{
public:
    using QueryHandler = std::function<void(const RequestParams &query, httplib::Response &response)>;
    using FormHandler = std::function<void(
        const RequestParams &query, const RequestParams &form, httplib::Response &response)>;

    static void get(httplib::Server &server, const std::string &path, QueryHandler handler);
    static void postForm(httplib::Server &server, const std::string &path, FormHandler handler);
    // One row of an endpoint group's table: a GET path and the member function of the group that answers it.
    template<class Group> struct Get
    {
        const char *path;
        void (Group::*answer)(const RequestParams &query, httplib::Response &response);
    };
    // Registers every row of the table, each answered by `group`.
    template<class Group, std::size_t N>
    static void get(httplib::Server &server, Group &group, const Get<Group> (&table)[N])
    {
        for (const Get<Group> &row : table)
            get(server, row.path,
                [&group, answer = row.answer](const RequestParams &query, httplib::Response &response) {
                    (group.*answer)(query, response);
                });
    }
    // One row of an endpoint group's table: a form POST path and the member function of the group that
    // answers it.
    template<class Group> struct PostForm
    {
        const char *path;
        void (Group::*answer)(
            const RequestParams &query, const RequestParams &form, httplib::Response &response);
    };
    // Registers every row of the table, each answered by `group`.
    template<class Group, std::size_t N>
    static void postForm(httplib::Server &server, Group &group, const PostForm<Group> (&table)[N])
    {
        for (const PostForm<Group> &row : table)
            postForm(server, row.path,
                [&group, answer = row.answer](const RequestParams &query, const RequestParams &form,
                    httplib::Response &response) { (group.*answer)(query, form, response); });
    }
    // The exact path as an httplib pattern (its dots escaped).
    [[nodiscard]] static std::string exactly(const std::string &path);
};

} // namespace vk::server
