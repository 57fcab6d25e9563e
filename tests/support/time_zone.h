#pragma once
// Sets TZ (a POSIX zone string, so no zone database is needed) for the life of the value,
// then puts back what was there.
#include <cstdlib>
#include <ctime>
#include <string>

namespace test_support {

class WithTimeZone {
public:
    explicit WithTimeZone(const char* tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~WithTimeZone() {
        if (had_) {
            setenv("TZ", old_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    WithTimeZone(const WithTimeZone&) = delete;
    WithTimeZone& operator=(const WithTimeZone&) = delete;

private:
    bool had_ = false;
    std::string old_;
};

}  // namespace test_support
