#include "error.h"

#include <boost/stacktrace.hpp>
#include <sstream>

namespace quillet {

Error::Error(std::string message, std::source_location where) : message_(std::move(message)), where_(where) {
    // Captured here rather than inside make_shared, and without this constructor's own
    // frame, so that the trace starts where the error arose.
    boost::stacktrace::stacktrace trace(1, static_cast<std::size_t>(-1));
    backtrace_ = std::make_shared<const boost::stacktrace::stacktrace>(std::move(trace));
}

Error& Error::context(std::string outer) {
    causes_.insert(causes_.begin(), std::move(message_));
    message_ = std::move(outer);
    return *this;
}

std::string Error::report() const {
    std::ostringstream out;
    out << message_ << "\n";
    if (!causes_.empty()) {
        out << "\nCaused by:\n";
        for (std::size_t i = 0; i < causes_.size(); ++i) out << "   " << i << ": " << causes_[i] << "\n";
    }
    out << "\nLocation:\n   " << where_.file_name() << ":" << where_.line() << "\n";
    if (backtrace_) {
        const auto& trace = *static_cast<const boost::stacktrace::stacktrace*>(backtrace_.get());
        out << "\nBacktrace:\n" << trace;
    }
    return out.str();
}

}  // namespace quillet
