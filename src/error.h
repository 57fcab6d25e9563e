#pragma once
// The error report that every fallible operation returns: a message, the chain of
// causes (outermost context first), the source location where it arose, and a
// backtrace captured at that point (resolved to symbols only when printed).
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quillet {

class Error {
public:
    explicit Error(std::string message,
                   std::source_location where = std::source_location::current());

    // The message alone, as shown in notifications ("Delete failed: {}").
    const std::string& message() const { return message_; }
    // Wraps this error in an outer context; the old message becomes a cause.
    Error& context(std::string outer);
    const std::vector<std::string>& causes() const { return causes_; }
    const std::source_location& location() const { return where_; }
    // The full report: message, causes, location and backtrace.
    std::string report() const;

private:
    std::string message_;
    std::vector<std::string> causes_;
    std::source_location where_;
    std::shared_ptr<const void> backtrace_;  // type-erased boost::stacktrace
};

// A value or an error. Result<void> is the success-or-error of an action.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const& { return std::get<1>(v_); }
    Error&& error() && { return std::get<1>(std::move(v_)); }

private:
    std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : e_(std::move(error)) {}
    bool ok() const { return !e_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const& { return *e_; }
    Error&& error() && { return std::move(*e_); }

private:
    std::optional<Error> e_;
};

using Status = Result<void>;

}  // namespace quillet

// Propagates an error from an expression yielding a Result: QTRY(auto x, f()); or QTRY_STATUS(g());
#define QUILLET_CONCAT_INNER(a, b) a##b
#define QUILLET_CONCAT(a, b) QUILLET_CONCAT_INNER(a, b)
#define QTRY_IMPL(tmp, decl, expr) \
    auto tmp = (expr);             \
    if (!tmp.ok()) return std::move(tmp).error(); \
    decl = std::move(tmp).value()
#define QTRY(decl, expr) QTRY_IMPL(QUILLET_CONCAT(qtry_, __LINE__), decl, expr)
#define QTRY_STATUS(expr)                                        \
    do {                                                         \
        auto qtry_status_ = (expr);                              \
        if (!qtry_status_.ok()) return std::move(qtry_status_).error(); \
    } while (0)
