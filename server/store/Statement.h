// One prepared SQLite statement: parameters bound by position, rows read by column.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace vk::server {

class Statement final
{
public:
    // Uses the statement; release gets it back when this object ends (to keep it for later or finalise it).
    Statement(sqlite3_stmt *statement, std::function<void(sqlite3_stmt *)> release);
    Statement(Statement &&other) noexcept;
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
    bool step();
    // Runs a statement that gives no rows.
    void run();

    [[nodiscard]] std::string text(int column) const;
    [[nodiscard]] std::int64_t integer(int column) const;
    [[nodiscard]] double real(int column) const;
    [[nodiscard]] bool isNull(int column) const;
    [[nodiscard]] std::optional<std::string> optionalText(int column) const;
    [[nodiscard]] std::optional<double> optionalReal(int column) const;

private:
    void check(int code, int index) const;

    sqlite3_stmt *m_statement = nullptr;
    std::function<void(sqlite3_stmt *)> m_release;
};

} // namespace vk::server
