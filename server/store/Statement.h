// One prepared statement: parameters bound by position, rows read by column.
#pragma once

#include "server/store/Connection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vk::server {

class Statement final
{
public:
    using Release = std::function<void(std::unique_ptr<Query>)>;

    // Uses the query; release gets it back when this object ends (to keep it for later).
    Statement(std::unique_ptr<Query> query, Release release);
    Statement(Statement &&other) noexcept = default;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement &operator=(Statement &&) = delete;
    ~Statement();

    // Binds the values to ?1, ?2 … in order.
    template<class... Values> Statement &bind(const Values &...values)
    {
        int index = 0;
        (bindAt(++index, values), ...);
        return *this;
    }
    Statement &bindAt(int index, std::string_view value);
    Statement &bindAt(int index, const std::string &value) { return bindAt(index, std::string_view(value)); }
    Statement &bindAt(int index, const char *value) { return bindAt(index, std::string_view(value)); }
    Statement &bindAt(int index, std::int64_t value);
    Statement &bindAt(int index, int value) { return bindAt(index, static_cast<std::int64_t>(value)); }
    Statement &bindAt(int index, double value);
    Statement &bindAt(int index, std::nullptr_t);
    template<class T> Statement &bindAt(int index, const std::optional<T> &value)
    {
        return value ? bindAt(index, *value) : bindAt(index, nullptr);
    }

    // Advances to the next row; false when there is none.
    bool step() { return m_query->step(); }
    // Runs a statement that gives no rows.
    void run();

    [[nodiscard]] std::string text(int column) const { return m_query->text(column); }
    [[nodiscard]] std::int64_t integer(int column) const { return m_query->integer(column); }
    [[nodiscard]] double real(int column) const { return m_query->real(column); }
    [[nodiscard]] bool isNull(int column) const { return m_query->isNull(column); }
    [[nodiscard]] std::optional<std::string> optionalText(int column) const;
    [[nodiscard]] std::optional<double> optionalReal(int column) const;

private:
    std::unique_ptr<Query> m_query;
    Release m_release;
};

} // namespace vk::server
