#pragma once
// A disk that fills up, for this process only: while a FileSizeLimit lives, no file of the
// process grows past `bytes` (writes beyond fail with EFBIG, as on a full disk they fail with
// ENOSPC); the signal the kernel would send for it is ignored. Everything is restored after.
#include <csignal>
#include <sys/resource.h>

namespace QvTest {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = SIG_DFL;
};

} // namespace QvTest
