/*
 * Takes a flock on the caller's descriptor without waiting, with a standard or a caller-supplied
 * reason when the lock is already held.
 */
#include "platform/link/link_lock.h"

#include <sys/file.h>

#include <cerrno>
#include <cstring>

std::string link_in_use_reason(const std::string& path) { return path + ": in use by another program"; }

bool link_hold_exclusively(int fd, const std::string& path, std::string& error) {
    return link_hold_exclusively(fd, path, link_in_use_reason(path), error);
}

bool link_hold_exclusively(int fd, const std::string& path, const std::string& in_use,
                          std::string& error) {
    int result;
    // LOCK_NB turns a held lock into EWOULDBLOCK at once; only a call interrupted by a signal is
    // repeated.
    do result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) return true;
    error = errno == EWOULDBLOCK ? in_use : "cannot lock " + path + ": " + std::strerror(errno);
    return false;
}
